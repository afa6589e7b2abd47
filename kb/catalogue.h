#pragma once
// The catalogue of names of one knowledge base: "predmets.txt", a fixed 179 320-byte file of
// nested name fields (8 subjects × 15 topics × 15 lessons × 15 tests). A node exists when its
// name is not empty. The file is opened at every operation and closed before it returns; adds,
// renames and deletes hold its lock, so those of several programs never cross.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/levels.h"
#include "common/notices.h"
#include "common/state.h"
#include "common/textcodec.h"
#include "kb/env.h"

namespace klio {

// Nibble helpers for CatalogueCode: subject in bits 15..12, topic 11..8, lesson 7..4, test 3..0.
namespace code {
constexpr int kNone = 0xF;
constexpr int subject(CatalogueCode c) {
    return (c >> 12) & 0xF;
}
constexpr int topic(CatalogueCode c) {
    return (c >> 8) & 0xF;
}
constexpr int lesson(CatalogueCode c) {
    return (c >> 4) & 0xF;
}
constexpr int test(CatalogueCode c) {
    return c & 0xF;
}
constexpr CatalogueCode make(int s, int t = kNone, int l = kNone, int k = kNone) {
    return static_cast<CatalogueCode>((s << 12) | (t << 8) | (l << 4) | k);
}
constexpr bool hasSubject(CatalogueCode c) {
    return c < 0xF000;
}
}  // namespace code

// The whole file in memory, for walks that would otherwise open it thousands of times
// (the progress report). Names are the raw 866 field bytes up to the first zero.
class CatalogueImage {
  public:
    static constexpr std::size_t kFileSize = 179320;
    explicit CatalogueImage(std::string bytes);  // shorter input reads as zero bytes

    std::string subjectName(CatalogueCode c) const;
    std::string topicName(CatalogueCode c) const;
    std::string lessonName(CatalogueCode c) const;
    std::string testName(CatalogueCode c) const;
    // The name of the node of `level` (subject..test) that `c` names.
    std::string name(Level level, CatalogueCode c) const;
    // Whether that node has a name, looked at in place (a check asks it for every slot).
    bool hasName(Level level, CatalogueCode c) const;
    bool isSubjectEmpty(CatalogueCode c) const;
    bool isTopicEmpty(CatalogueCode c) const;
    bool isLessonEmpty(CatalogueCode c) const;

  private:
    std::string bytes_;
};

// The marks a lesson slot carries, kept outside the catalogue (the register): cleared when a
// lesson leaves its slot and before a new one takes it, so that no student inherits the marks
// of a lesson he never took.
class LessonMarks {
  public:
    virtual ~LessonMarks() = default;
    // Every student's mark of `lesson` cleared; false after the failure has been reported.
    virtual bool clearLessonMarks(CatalogueCode lesson) = 0;
};

class Catalogue {
  public:
    static constexpr std::size_t kFileSize = CatalogueImage::kFileSize;
    static constexpr std::size_t kNameWidth = 65;
    static constexpr std::size_t kTestNameWidth = 2;

    // Opens the file, in the context's directory and through its file seam, to see that it is
    // there; creates an empty one only when there is none.
    Catalogue(std::string fileName, KbContext context);

    // Empties every name, in place.
    void createEmpty();

    // Names in the edition's in-memory code page; empty when free or on failure.
    std::string subjectName(CatalogueCode c);
    std::string topicName(CatalogueCode c);
    std::string lessonName(CatalogueCode c);
    std::string testName(CatalogueCode c);

    // The operations of one level (subject..test), for callers that walk the levels; `c` names
    // the node, or for add the parent chosen above it. A level outside the catalogue does
    // nothing and names nothing.
    std::string name(Level level, CatalogueCode c);
    void setName(Level level, CatalogueCode c, const std::string& name);
    int add(Level level, CatalogueCode parent, const std::string& name);  // as addSubject..addTest
    // Deleting a lesson also drops its entry from "urok.spr"; a test, its entries from "test.spr".
    void remove(Level level, CatalogueCode c);

    int addSubject(const std::string& name);                  // slot 0..7, or -1
    int addTopic(CatalogueCode c, const std::string& name);   // slot 0..14, or 15
    int addLesson(CatalogueCode c, const std::string& name);  // slot 0..14, or 15
    int addTest(CatalogueCode c, const std::string& name);    // slot 0..14, or 15

    // Many new names in one locked step, the file read and written once (a tool that loads a
    // whole knowledge base): each goes into the slot its code names, which must be free and
    // addressable, the name 1..field width bytes. SlotTaken: one was not (another program
    // added meanwhile) and nothing was written; Failed: reported, nothing written.
    struct NewName {
        Level level;
        CatalogueCode code;
        std::string name;
    };
    enum class BatchResult { Added, SlotTaken, Failed };
    BatchResult addNames(const std::vector<NewName>& names);

    bool isSubjectEmpty(CatalogueCode c);
    bool isTopicEmpty(CatalogueCode c);
    bool isLessonEmpty(CatalogueCode c);

    // The whole file in one open; nullopt (after the open-for-reading notice) when it fails.
    std::optional<CatalogueImage> load();

    // The marks cleared with every lesson added or deleted, under the catalogue's lock; none
    // by default. `marks` must outlive the catalogue.
    void setLessonMarks(LessonMarks* marks) { lessonMarks_ = marks; }

    const std::string& fileName() const { return fileName_; }
    const KbContext& context() const { return ctx_; }

  private:
    // Levels are numbered as in Level: subject 0, topic 1, lesson 2, test 3.
    // nullopt after the failure has been reported.
    std::optional<std::string> readName(int level, CatalogueCode c);
    // The names of every slot of `childLevel` under `parent`, in one open of the file.
    std::optional<std::vector<std::string>> readChildren(int childLevel, CatalogueCode parent);
    bool writeName(int level, CatalogueCode c, const std::string& name);
    int add(int level, CatalogueCode parent, const std::string& name);
    bool remove(int level, CatalogueCode c);
    bool childrenEmpty(int childLevel, CatalogueCode parent);
    // The lock of an add, rename or delete; locked() reports (once) when it was not had, in
    // the words of the operation's first step (a read, or a write).
    kb::HeldLock writeLock() const;
    bool locked(const kb::HeldLock& lock, bool readsFirst);

    std::string fileName_;
    KbContext ctx_;
    LessonMarks* lessonMarks_ = nullptr;
    kb::Env& env_;
    const kb::Directory& dir_;
};

}  // namespace klio
