#pragma once
// The class register: "jurnal.txt", a fixed 114 975-byte file of 15 group blocks, each a group
// name and 15 students (name and a 480-byte marks block). Every operation opens the file, reads
// or writes its own field and closes it again; nothing is cached between calls. Every write
// holds the file's lock, so the writes of several programs never cross.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "common/notices.h"
#include "common/state.h"
#include "common/textcodec.h"
#include "kb/catalogue.h"
#include "register/journal_file.h"

namespace klio {

// Nibble helpers for StudentCode: group slot in the high nibble, student slot in the low one.
namespace student {
constexpr int kNone = 0xF;
constexpr int group(StudentCode c) {
    return (c >> 4) & 0xF;
}
constexpr int slot(StudentCode c) {
    return c & 0xF;
}
constexpr StudentCode make(int g, int s = kNone) {
    return static_cast<StudentCode>((g << 4) | s);
}
}  // namespace student

// The whole register in memory, for tools that read every name and mark at once. Names are the
// raw 866 field bytes up to the first zero; a shorter file reads as zero bytes past its end.
class RegisterImage {
  public:
    explicit RegisterImage(std::string bytes);

    std::string groupName(int g) const;
    std::string studentName(int g, int s) const;
    std::string marksBlock(int g, int s) const;

  private:
    std::string field(std::size_t offset, std::size_t width) const;
    std::string bytes_;
};

class Register : public LessonMarks {
  public:
    static constexpr int kSlots = klio::kSlots;  // groups, and students per group
    static constexpr std::size_t kGroupNameWidth = 15;
    static constexpr std::size_t kStudentNameWidth = 30;
    static constexpr std::size_t kMarksSize = 480;
    static constexpr std::size_t kStudentBlock = kStudentNameWidth + kMarksSize;          // 510
    static constexpr std::size_t kGroupBlock = kGroupNameWidth + kSlots * kStudentBlock;  // 7665
    static constexpr std::size_t kFileSize = kSlots * kGroupBlock;                        // 114 975

    static constexpr std::size_t groupNameOffset(int g) { return g * kGroupBlock; }
    static constexpr std::size_t studentNameOffset(int g, int s) {
        return g * kGroupBlock + kGroupNameWidth + s * kStudentBlock;
    }
    static constexpr std::size_t marksOffset(int g, int s) {
        return studentNameOffset(g, s) + kStudentNameWidth;
    }

    // Checks that the file is there and creates an all-zero one when it is not.
    Register(std::string fileName, KbContext context);

    // Empties the register, in place (creating the file when it is missing).
    void createEmpty();

    // Names in the edition's in-memory code page; empty for a free slot or on failure.
    std::string groupName(StudentCode code);
    std::string studentName(StudentCode code);

    // True when written. An empty student name also zeroes the student's marks block.
    bool setGroupName(StudentCode code, const std::string& name);
    bool setStudentName(StudentCode code, const std::string& name);

    bool isGroupEmpty(StudentCode code);

    int addGroup(const std::string& name);                      // group slot 0..14, or -1
    int addStudent(StudentCode code, const std::string& name);  // student slot 0..14, or 15
    void deleteGroup(StudentCode code);
    void deleteStudent(StudentCode code);

    // The operations of one level (group or student), for callers that walk the levels; `code`
    // names the slot, or for add the group chosen above it. Any other level does nothing.
    std::string name(Level level, StudentCode code);
    bool setName(Level level, StudentCode code, const std::string& name);
    int add(Level level, StudentCode parent, const std::string& name);
    void remove(Level level, StudentCode code);

    // Stores `stored` (school mark - 2, 0..3) for the lesson `lesson` names; writes back exactly
    // the student's marks block. True when written.
    bool setMark(StudentCode code, CatalogueCode lesson, int stored);

    // Clears the mark of `lesson` for every student of the register, under its lock (a lesson
    // that leaves its slot, or one that takes a slot). True when nothing was left to clear.
    bool clearLessonMarks(CatalogueCode lesson) override;

    // The stored mark of a lesson, or the rounded-up average over the lessons with tests of a
    // topic or a subject: 0..3, or -1 when there is nothing to rate. The catalogue is read in one
    // open per call.
    int markOf(StudentCode code, CatalogueCode what, Catalogue& catalogue);
    // The same against a catalogue already read (a report asks for many marks).
    int markOf(StudentCode code, CatalogueCode what, const CatalogueImage& catalogue);
    // The same rule on a marks block already read (kMarksSize bytes; -1 for a shorter one), for
    // tools that read the whole register at once.
    static int markInBlock(const std::string& block, CatalogueCode what,
                           const CatalogueImage& catalogue);
    // The two bits a marks block holds for `lesson`, whether or not the lesson exists: 0..3, or
    // -1 for a short block or a code outside it.
    static int storedBitsInBlock(const std::string& block, CatalogueCode lesson);

    // The student's marks block (kMarksSize bytes) in one read, for callers that rate many
    // lessons at once with markInBlock; nullopt for a code without a student, or when it does
    // not read (reported unless `reportFailure` is false).
    std::optional<std::string> marksBlock(StudentCode code, bool reportFailure = true);

    const std::string& fileName() const { return fileName_; }
    const KbContext& context() const { return ctx_; }

  private:
    using Names = std::array<std::string, kSlots>;

    // The names of all groups, or of the students of group g, in one open of the file.
    std::optional<Names> readGroupNames();
    std::optional<Names> readStudentNames(int g);
    std::optional<std::string> readField(std::size_t offset, std::size_t width);
    // Adds a group (g unused) or a student of group g in the first free slot, under the
    // register's lock; the slot, or -1 for a group and 15 for a student after the refusal was
    // reported.
    int addName(Level level, int g, const std::string& name);
    std::string fieldText(const std::string& field) const;
    bool writeName(std::size_t offset, std::size_t width, const std::string& name,
                   std::size_t zeroTail);
    bool writeGroupName(StudentCode code, const std::string& name);
    bool writeStudentName(StudentCode code, const std::string& name);
    // The lock every write holds; locked() reports (once) when it was not had.
    kb::HeldLock writeLock() const;
    // The register's file in the knowledge base's directory, open for one operation.
    reg::JournalFile open(reg::JournalFile::Mode mode) const;
    bool locked(const kb::HeldLock& lock, const Notice& cannotOpen);
    void report(const Notice& notice) { ctx_.notices.report(notice); }

    std::string fileName_;
    KbContext ctx_;
};

}  // namespace klio
