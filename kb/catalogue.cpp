#include "kb/catalogue.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "kb/env.h"
#include "kb/file_names.h"
#include "kb/lessonstore.h"
#include "kb/messages.h"
#include "kb/teststore.h"
#include "kb/writers_lock.h"

namespace klio {
namespace {

// The message texts name the file by its bare name, whatever path the catalogue was built with.
constexpr const char* kFileLabel = kb::kCatalogueFile;

constexpr std::size_t kSubjectBlock = 22415;
constexpr std::size_t kTopicBlock = 1490;
constexpr std::size_t kLessonBlock = 95;

std::size_t fieldWidth(Level level) {
    return level == Level::Test ? Catalogue::kTestNameWidth : Catalogue::kNameWidth;
}

CatalogueCode withSlot(Level level, CatalogueCode c, int slot) {
    return static_cast<CatalogueCode>(withSlotIn(level, c, slot));
}

// True when every nibble down to `level` names a slot that exists in the file.
bool addressable(Level level, CatalogueCode c) {
    if (code::subject(c) >= kSubjectSlots) return false;
    if (level >= Level::Topic && code::topic(c) >= kSlots) return false;
    if (level >= Level::Lesson && code::lesson(c) >= kSlots) return false;
    if (level >= Level::Test && code::test(c) >= kSlots) return false;
    return true;
}

std::size_t fieldOffset(Level level, CatalogueCode c) {
    const std::size_t s = code::subject(c), t = code::topic(c), l = code::lesson(c),
                      k = code::test(c);
    switch (level) {
        case Level::Subject:
            return kSubjectBlock * s;
        case Level::Topic:
            return kSubjectBlock * s + 65 + kTopicBlock * t;
        case Level::Lesson:
            return kSubjectBlock * s + kTopicBlock * t + 130 + kLessonBlock * l;
        default:
            return kSubjectBlock * s + kTopicBlock * t + kLessonBlock * l + 195 + 2 * k;
    }
}

// A name is the field up to its first zero byte, or the whole field when it has none.
std::string nameFromField(const char* field, std::size_t width) {
    return std::string(field, std::find(field, field + width, '\0'));
}

// The read-time code checks; the message to show when the code cannot name the level's node.
std::optional<Notice> readCheck(Level level, CatalogueCode c) {
    switch (level) {
        case Level::Subject:
            return std::nullopt;
        case Level::Topic:
            if (code::subject(c) == code::kNone || code::topic(c) == code::kNone)
                return kbmsg::topicWithoutSubject();
            return std::nullopt;
        case Level::Lesson:
            if (code::subject(c) == code::kNone || code::topic(c) == code::kNone ||
                code::lesson(c) == code::kNone)
                return kbmsg::lessonWithoutTopic();
            return std::nullopt;
        default:
            if (code::subject(c) == code::kNone || code::topic(c) == code::kNone ||
                code::lesson(c) == code::kNone || code::test(c) == code::kNone)
                return kbmsg::badCode();
            return std::nullopt;
    }
}

}  // namespace

// ---- CatalogueImage ----

CatalogueImage::CatalogueImage(std::string bytes) : bytes_(std::move(bytes)) {
    bytes_.resize(kFileSize, '\0');
}

namespace {
std::string imageName(const std::string& bytes, Level level, CatalogueCode c) {
    if (readCheck(level, c) || !addressable(level, c)) return {};
    return nameFromField(bytes.data() + fieldOffset(level, c), fieldWidth(level));
}

bool imageHasName(const std::string& bytes, Level level, CatalogueCode c) {
    if (readCheck(level, c) || !addressable(level, c)) return false;
    return bytes[fieldOffset(level, c)] != '\0';
}

// A name is empty when its field starts with a zero byte: looked at in place, one byte per slot
// at the children's stride, since a report asks this for every lesson of the base. The code
// checks depend on the parent only, so slot 0 answers them for all.
bool imageChildrenEmpty(const std::string& bytes, Level child, CatalogueCode parent) {
    const CatalogueCode first = withSlot(child, parent, 0);
    if (readCheck(child, first) || !addressable(child, first)) return true;
    const std::size_t at = fieldOffset(child, first);
    const std::size_t stride = fieldOffset(child, withSlot(child, parent, 1)) - at;
    for (int slot = 0; slot < kSlots; ++slot)
        if (bytes[at + slot * stride] != '\0') return false;
    return true;
}
}  // namespace

std::string CatalogueImage::subjectName(CatalogueCode c) const {
    return imageName(bytes_, Level::Subject, c);
}
std::string CatalogueImage::topicName(CatalogueCode c) const {
    return imageName(bytes_, Level::Topic, c);
}
std::string CatalogueImage::lessonName(CatalogueCode c) const {
    return imageName(bytes_, Level::Lesson, c);
}
std::string CatalogueImage::testName(CatalogueCode c) const {
    return imageName(bytes_, Level::Test, c);
}
std::string CatalogueImage::name(Level level, CatalogueCode c) const {
    return imageName(bytes_, level, c);
}

bool CatalogueImage::hasName(Level level, CatalogueCode c) const {
    return imageHasName(bytes_, level, c);
}
bool CatalogueImage::isSubjectEmpty(CatalogueCode c) const {
    return imageChildrenEmpty(bytes_, Level::Topic, c);
}
bool CatalogueImage::isTopicEmpty(CatalogueCode c) const {
    return imageChildrenEmpty(bytes_, Level::Lesson, c);
}
bool CatalogueImage::isLessonEmpty(CatalogueCode c) const {
    return imageChildrenEmpty(bytes_, Level::Test, c);
}

// ---- Catalogue ----

namespace {

// One open of the catalogue file for the span of one operation. Only a regular file is
// opened: a FIFO or a device in its place is refused without waiting on it.
class CatalogueFile {
  public:
    CatalogueFile(kb::Env& env, const kb::Directory& dir, const std::string& path, bool forWriting)
        : env_(env),
          fd_(env_,
              env_.openExisting(dir, path,
                                forWriting ? kb::Env::Access::ReadWrite : kb::Env::Access::Read)) {}
    bool ok() const { return fd_.valid(); }

    // The field in file bytes; bytes past the end of a short file read as zero. nullopt when
    // the read failed: that is not an empty name, and must never let an add take the slot.
    std::optional<std::string> readField(Level level, CatalogueCode c) const {
        std::string field(fieldWidth(level), '\0');
        if (!addressable(level, c)) return field;
        if (env_.readAt(fd_.get(), fieldOffset(level, c), field.data(), field.size()) < 0)
            return std::nullopt;
        return field;
    }
    bool writeField(Level level, CatalogueCode c, const std::string& field) {
        return env_.writeAt(fd_.get(), fieldOffset(level, c), field.data(), field.size()) &&
               fd_.close();
    }

  private:
    kb::Env& env_;
    kb::File fd_;
};

}  // namespace

Catalogue::Catalogue(std::string fileName, KbContext context)
    : fileName_(std::move(fileName)), ctx_(context), env_(context.env), dir_(context.dir) {
    kb::File probe(env_, env_.openExisting(dir_, fileName_, kb::Env::Access::Read));
    // Only a file that is not there is made: one that will not open keeps its names, and every
    // later operation reports it. It appears whole or not at all (a full disk must not leave a
    // short catalogue); a run starting at the same moment may make it first.
    if (probe.valid() || errno != ENOENT) return;
    if (kb::createWhole(env_, dir_, fileName_, std::string(kFileSize, '\0')) !=
        kb::CreateResult::Failed)
        return;
    // A directory the user may not write is told once by whoever chose it (the start or the
    // choice of a base); any other cause (a full disk) is told here.
    if (errno != EACCES && errno != EPERM && errno != EROFS)
        ctx_.notices.report(kbmsg::withCause(kbmsg::cannotOpenForWriting(kFileLabel), errno));
}

// Readers take no lock: each name is one field written with one write, so a reader sees the
// name before or after a change, and the writers' lock is one no reader can take (a student's
// lock on the catalogue would otherwise hold off every change).
kb::HeldLock Catalogue::writeLock() const {
    return kb::writersLock(env_, dir_, fileName_, 0, kFileSize);
}

bool Catalogue::locked(const kb::HeldLock& lock, bool readsFirst) {
    if (lock.locked()) return true;
    if (lock.fd() >= 0) {
        ctx_.notices.report(kbmsg::busy(kFileLabel));
    } else {
        // Changing the catalogue needs it open for writing, whatever the first step.
        ctx_.notices.report(kbmsg::withCause(readsFirst ? kbmsg::cannotOpenForReading(kFileLabel)
                                                        : kbmsg::cannotOpenForWriting(kFileLabel),
                                             lock.openError()));
    }
    return false;
}

void Catalogue::createEmpty() {
    // Zeroed in place, so that the file (and the locks other runs hold on it) stays the same.
    const auto lock = writeLock();
    if (!locked(lock, false)) return;
    kb::Env& env = env_;
    const std::string zeros(kFileSize, '\0');
    const kb::File file(env, env.openExisting(dir_, fileName_, kb::Env::Access::ReadWrite));
    if (!file.valid() || !env.writeAt(file.get(), 0, zeros.data(), zeros.size()) ||
        !env.truncate(file.get(), kFileSize))
        ctx_.notices.report(kbmsg::cannotOpenForWriting(kFileLabel));
}

std::optional<std::string> Catalogue::readName(int levelIndex, CatalogueCode c) {
    const auto level = static_cast<Level>(levelIndex);
    if (auto notice = readCheck(level, c)) {
        ctx_.notices.report(*notice);
        return std::nullopt;
    }
    if (!addressable(level, c)) return std::string();
    CatalogueFile file(env_, dir_, fileName_, false);
    if (!file.ok()) {
        ctx_.notices.report(kbmsg::cannotOpenForReading(kFileLabel));
        return std::nullopt;
    }
    auto field = file.readField(level, c);
    if (!field) {
        ctx_.notices.report(kbmsg::cannotOpenForReading(kFileLabel));
        return std::nullopt;
    }
    ctx_.codec.fromFileInPlace(field->data(), field->size());
    return nameFromField(field->data(), field->size());
}

std::optional<std::vector<std::string>> Catalogue::readChildren(int childLevel,
                                                                CatalogueCode parent) {
    const auto level = static_cast<Level>(childLevel);
    if (auto notice = readCheck(level, withSlot(level, parent, 0))) {
        ctx_.notices.report(*notice);
        return std::nullopt;
    }
    CatalogueFile file(env_, dir_, fileName_, false);
    if (!file.ok()) {
        ctx_.notices.report(kbmsg::cannotOpenForReading(kFileLabel));
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (int slot = 0; slot < slotCount(level); ++slot) {
        auto field = file.readField(level, withSlot(level, parent, slot));
        if (!field) {
            ctx_.notices.report(kbmsg::cannotOpenForReading(kFileLabel));
            return std::nullopt;
        }
        ctx_.codec.fromFileInPlace(field->data(), field->size());
        names.push_back(nameFromField(field->data(), field->size()));
    }
    return names;
}

bool Catalogue::writeName(int levelIndex, CatalogueCode c, const std::string& name) {
    const auto level = static_cast<Level>(levelIndex);
    const std::size_t width = fieldWidth(level);
    // Only a delete empties a name; one of blanks would read back as a free slot.
    if (!name.empty() && isBlankName(name)) {
        ctx_.notices.report(kbmsg::badNameLength(level));
        return false;
    }
    if (name.size() > width) {
        ctx_.notices.report(kbmsg::nameTooLong(level));
        return false;
    }
    // A code with a missing slot would address another node's bytes.
    if (!addressable(level, c)) {
        ctx_.notices.report(kbmsg::badCode());
        return false;
    }
    std::string field = ctx_.codec.toFile(name);
    field.resize(width, '\0');
    CatalogueFile file(env_, dir_, fileName_, true);
    if (!file.ok() || !file.writeField(level, c, field)) {
        ctx_.notices.report(kbmsg::withCause(kbmsg::cannotOpenForWriting(kFileLabel), errno));
        return false;
    }
    return true;
}

std::string Catalogue::subjectName(CatalogueCode c) {
    return readName(static_cast<int>(Level::Subject), c).value_or("");
}
std::string Catalogue::topicName(CatalogueCode c) {
    return readName(static_cast<int>(Level::Topic), c).value_or("");
}
std::string Catalogue::lessonName(CatalogueCode c) {
    return readName(static_cast<int>(Level::Lesson), c).value_or("");
}
std::string Catalogue::testName(CatalogueCode c) {
    return readName(static_cast<int>(Level::Test), c).value_or("");
}

std::string Catalogue::name(Level level, CatalogueCode c) {
    if (!inCatalogue(level)) return {};
    return readName(static_cast<int>(level), c).value_or("");
}

void Catalogue::setName(Level level, CatalogueCode c, const std::string& name) {
    if (!inCatalogue(level)) return;
    const auto lock = writeLock();
    if (locked(lock, false)) writeName(static_cast<int>(level), c, name);
}

int Catalogue::add(int levelIndex, CatalogueCode c, const std::string& name) {
    const auto level = static_cast<Level>(levelIndex);
    const int failure = level == Level::Subject ? -1 : 15;
    const bool parentChosen =
        level == Level::Subject ||
        (code::hasSubject(c) && (level < Level::Lesson || code::topic(c) != code::kNone) &&
         (level < Level::Test || code::lesson(c) != code::kNone));
    if (!parentChosen) {
        ctx_.notices.report(kbmsg::parentNotChosen(level));
        return failure;
    }
    if (isBlankName(name) || name.size() > fieldWidth(level)) {
        ctx_.notices.report(kbmsg::badNameLength(level));
        return failure;
    }
    // The free slot found must still be free when written: no other add may come between.
    const auto lock = writeLock();
    if (!locked(lock, true)) return failure;
    const auto siblings = readChildren(levelIndex, c);
    if (!siblings) return failure;
    if (std::find(siblings->begin(), siblings->end(), name) != siblings->end()) {
        ctx_.notices.report(kbmsg::duplicateName(level));
        return failure;
    }
    const auto freeSlot =
        std::find_if(siblings->begin(), siblings->end(), [](const auto& n) { return n.empty(); });
    if (freeSlot == siblings->end()) {
        ctx_.notices.report(kbmsg::noFreeSlot(level));
        return failure;
    }
    const int slot = static_cast<int>(freeSlot - siblings->begin());
    // A slot a deleted lesson left may still carry its marks (a base from before marks were
    // cleared with the lesson): the new lesson starts with none, or is not added.
    if (level == Level::Lesson && lessonMarks_ &&
        !lessonMarks_->clearLessonMarks(withSlot(level, c, slot)))
        return failure;
    if (!writeName(levelIndex, withSlot(level, c, slot), name)) return failure;
    ctx_.refresh.refreshLevel(level, slot, name, true);
    ctx_.state.currentCode = withSlot(level, ctx_.state.currentCode, slot);
    return slot;
}

Catalogue::BatchResult Catalogue::addNames(const std::vector<NewName>& names) {
    if (names.empty()) return BatchResult::Added;
    const auto lock = writeLock();
    if (!locked(lock, true)) return BatchResult::Failed;
    kb::Env& env = env_;
    // The lock lives in a file of its own: the names are read and written through the
    // catalogue's own open.
    const kb::File file(env, env.openExisting(dir_, fileName_, kb::Env::Access::ReadWrite));
    std::string image(kFileSize, '\0');
    // A shorter file reads as zero bytes past its end, as everywhere else.
    if (!file.valid() || env.readAt(file.get(), 0, image.data(), image.size()) < 0) {
        ctx_.notices.report(kbmsg::cannotOpenForReading(kFileLabel));
        return BatchResult::Failed;
    }
    std::size_t first = kFileSize, last = 0;
    for (const NewName& n : names) {
        const std::size_t width = fieldWidth(n.level);
        if (readCheck(n.level, n.code) || !addressable(n.level, n.code) || n.name.empty() ||
            n.name.size() > width)
            return BatchResult::SlotTaken;
        const std::size_t at = fieldOffset(n.level, n.code);
        if (image[at] != '\0') return BatchResult::SlotTaken;
        image.replace(at, width, n.name + std::string(width - n.name.size(), '\0'));
        first = std::min(first, at);
        last = std::max(last, at + width);
    }
    // Only the span that changed is written: the bytes around it are as read under the lock.
    if (!env.writeAt(file.get(), first, image.data() + first, last - first) ||
        !env.sync(file.get())) {
        ctx_.notices.report(kbmsg::cannotOpenForWriting(kFileLabel));
        return BatchResult::Failed;
    }
    return BatchResult::Added;
}

int Catalogue::add(Level level, CatalogueCode parent, const std::string& name) {
    if (!inCatalogue(level)) return 15;
    return add(static_cast<int>(level), level == Level::Subject ? kNoCode : parent, name);
}

int Catalogue::addSubject(const std::string& name) {
    return add(static_cast<int>(Level::Subject), kNoCode, name);
}
int Catalogue::addTopic(CatalogueCode c, const std::string& name) {
    return add(static_cast<int>(Level::Topic), c, name);
}
int Catalogue::addLesson(CatalogueCode c, const std::string& name) {
    return add(static_cast<int>(Level::Lesson), c, name);
}
int Catalogue::addTest(CatalogueCode c, const std::string& name) {
    return add(static_cast<int>(Level::Test), c, name);
}

bool Catalogue::remove(int levelIndex, CatalogueCode c) {
    const auto level = static_cast<Level>(levelIndex);
    const bool chosen = code::hasSubject(c) &&
                        (level < Level::Topic || code::topic(c) != code::kNone) &&
                        (level < Level::Lesson || code::lesson(c) != code::kNone) &&
                        (level < Level::Test || code::test(c) != code::kNone);
    if (!chosen) {
        ctx_.notices.report(kbmsg::nothingToDelete(level));
        return false;
    }
    const auto lock = writeLock();
    if (!locked(lock, true)) return false;
    if (level != Level::Test) {
        const auto children = readChildren(levelIndex + 1, c);
        if (!children) return false;
        const bool empty = std::all_of(children->begin(), children->end(),
                                       [](const auto& n) { return n.empty(); });
        if (!empty) {
            ctx_.notices.report(kbmsg::childrenFirst(level));
            return false;
        }
    }
    if (!writeName(levelIndex, c, "")) return false;
    // Still under the catalogue's lock; should the register refuse, the next lesson added
    // into this slot clears the marks before it is named.
    if (level == Level::Lesson && lessonMarks_) lessonMarks_->clearLessonMarks(c);
    ctx_.refresh.refreshLevel(level, slotIn(level, c), "", false);
    return true;
}

void Catalogue::remove(Level level, CatalogueCode c) {
    if (!inCatalogue(level) || !remove(static_cast<int>(level), c)) return;
    if (level == Level::Lesson)
        LessonStore(ctx_).removeLesson(c);
    else if (level == Level::Test)
        TestStore(ctx_).removeTest(c);
}

bool Catalogue::childrenEmpty(int childLevel, CatalogueCode parent) {
    const auto names = readChildren(childLevel, parent);
    // Unreadable children read as empty names, as a name read that fails returns one.
    if (!names) return true;
    return std::all_of(names->begin(), names->end(), [](const auto& n) { return n.empty(); });
}

bool Catalogue::isSubjectEmpty(CatalogueCode c) {
    return childrenEmpty(static_cast<int>(Level::Topic), c);
}
bool Catalogue::isTopicEmpty(CatalogueCode c) {
    return childrenEmpty(static_cast<int>(Level::Lesson), c);
}
bool Catalogue::isLessonEmpty(CatalogueCode c) {
    return childrenEmpty(static_cast<int>(Level::Test), c);
}

std::optional<CatalogueImage> Catalogue::load() {
    // Never more than the format holds, whatever the file's size.
    auto file = kb::readFile(env_, dir_, fileName_, kFileSize);
    if (!file.read()) {
        ctx_.notices.report(kbmsg::cannotOpenForReading(kFileLabel));
        return std::nullopt;
    }
    return CatalogueImage(std::move(file.bytes));
}

}  // namespace klio
