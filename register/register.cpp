/*
 * Implements the class register over one fixed-size file: an in-memory image for tools that read
 * everything at once, the two-bit mark arithmetic on a student's marks block, and Register's name
 * and mark operations. Each read opens the file through JournalFile for that one operation and
 * takes its field at the offsets the header computes. Each change first takes an exclusive lock
 * over the whole file, then reads, checks and writes, so a check and its write see the same data.
 * The public set, add and delete methods take the lock and call private write methods that never
 * lock, which callers already holding the lock use directly. Failures go to the context's notices
 * and come back as empty strings, false, nullopt, -1 or 15.
 */
#include "register/register.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <string_view>
#include <utility>

#include "common/endian.h"
#include "kb/file_names.h"
#include "kb/messages.h"
#include "register/journal_file.h"

namespace klio {

namespace {

using reg::JournalFile;

// The register's messages, in both editions' words.
const Notice kCannotOpenForNames{"Сообщение", "Не могу открыть файл jurnal.txt",
                                 "Не могу открыть файл jurnal.txt", std::nullopt,
                                 WinIcon::Exclamation};
// Same texts as kCannotOpenForNames; only the icon differs, so a failed rename shows the stop
// icon.
const Notice kCannotOpenForRename{"Сообщение", "Не могу открыть файл jurnal.txt",
                                  "Не могу открыть файл jurnal.txt", std::nullopt, WinIcon::Stop};
const Notice kCannotOpenForMarks{"Внимание!", "Не могу открыть файл jurnal.txt",
                                 "Не могу открыть файл jurnal.txt", std::nullopt,
                                 WinIcon::Exclamation};
const Notice kCannotOpenRegister{"Внимание!", "Невозможно открыть файл журнала",
                                 "Невозможно открыть файл журнала", std::nullopt,
                                 WinIcon::Exclamation};
const Notice kStudentWithoutGroup{
    "Внимание!", "Вы пытаетесь выбрать студента при невыбранной группе",
    "Выбор студента доступен после выбора группе", std::nullopt, WinIcon::Stop};
const Notice kNameTooLong{"Сообщение", "Слишком длинное имя", "Слишком длинное имя", "Сообщение",
                          WinIcon::Stop};
const Notice kBadGroupName{"Внимание!", "Слишком короткое или длинное имя группы",
                           "Слишком короткое или длинное имя группы", std::nullopt, WinIcon::Stop};
const Notice kDuplicateGroup{"Сообщение", "Больше фантазии! Группа с таким именем уже есть",
                             "Дублированное название группы", std::nullopt, WinIcon::Information};
const Notice kGroupsFull{"Внимание!", "Больше групп добавить нельзя",
                         "Больше групп добавить нельзя", "Переполнение", WinIcon::Information};
const Notice kAddStudentNoGroup{"Внимание!", "Не выбрана группа", "Не выбрана группа", std::nullopt,
                                WinIcon::Stop};
const Notice kBadStudentName{"Сообщение", "Слишком короткое или длинное имя студента",
                             "Слишком короткое или длинное имя студента", std::nullopt,
                             WinIcon::Stop};
const Notice kDuplicateStudent{"Сообщение", "Больше фантазии! Студент с таким именем уже есть",
                               "Дублированное имя студента", std::nullopt, WinIcon::Information};
const Notice kStudentsFull{"Сообщение", "Больше студентов добавить нельзя",
                           "Больше студентов добавить нельзя", "Группа переполнена",
                           WinIcon::Information};
const Notice kDeleteGroupNoGroup{"Сообщение", "Не выбрана группа", "Не выбрана группа",
                                 std::nullopt, WinIcon::Exclamation};
const Notice kGroupNotEmpty{"Внимание!", "Сначала удалите из группы всех студентов",
                            "Сначала удалите из группы всех студентов", std::nullopt,
                            WinIcon::Information};
const Notice kNoStudentChosen{"Сообщение", "Не выбран студент", "Не выбран студент", std::nullopt,
                              WinIcon::Exclamation};

// The message texts name the file by its bare name, whatever path the register was built with.
constexpr const char* kFileLabel = kb::kRegisterFile;

// Names the shared slot constant as it is used here: as topics per subject for kCatalogueSlots,
// and as lessons per topic.
constexpr int kSubjects = kSubjectSlots;
constexpr int kCatalogueSlots = klio::kSlots;  // topics per subject, lessons per topic

// True only for 0..kSlots-1, so student::kNone (15) is rejected along with any other code outside
// the file.
bool isSlot(int slot) {
    return slot >= 0 && slot < Register::kSlots;
}

// The mark word of a subject and topic inside a marks block, and the lesson's two bits in it.
std::size_t markWordOffset(int subject, int topic) {
    // Each subject and topic owns one 32-bit little-endian word; subject 2, topic 3 gives
    // (2*15+3)*4 = 132 bytes into the block.
    return static_cast<std::size_t>(subject * kCatalogueSlots + topic) * 4;
}
// Lesson l sits at bits 2l..2l+1, so 15 lessons use 30 of the word's 32 bits; lesson 5 of a word
// 0x0C00 gives (0x0C00 >> 10) & 3 = 3.
int lessonBits(const std::string& block, int subject, int topic, int lesson) {
    const auto* p = reinterpret_cast<const unsigned char*>(block.data());
    return static_cast<int>((le::read32(p + markWordOffset(subject, topic)) >> (2 * lesson)) & 3);
}

}  // namespace

// Pads a short file with zeros and cuts a longer one, so every offset the accessors compute stays
// inside bytes_.
RegisterImage::RegisterImage(std::string bytes) : bytes_(std::move(bytes)) {
    bytes_.resize(Register::kFileSize, '\0');
}

// Field bytes up to the first zero; when there is none, find gives npos and the whole width is
// kept.
std::string RegisterImage::field(std::size_t offset, std::size_t width) const {
    const std::string_view view(bytes_.data() + offset, width);
    return std::string(view.substr(0, view.find('\0')));
}
std::string RegisterImage::groupName(int g) const {
    return field(Register::groupNameOffset(g), Register::kGroupNameWidth);
}
std::string RegisterImage::studentName(int g, int s) const {
    return field(Register::studentNameOffset(g, s), Register::kStudentNameWidth);
}
std::string RegisterImage::marksBlock(int g, int s) const {
    return bytes_.substr(Register::marksOffset(g, s), Register::kMarksSize);
}

// Reads the bits without asking the catalogue, so it also answers for lessons that have no tests.
int Register::storedBitsInBlock(const std::string& block, CatalogueCode lesson) {
    const int subject = code::subject(lesson);
    const int topic = code::topic(lesson);
    const int l = code::lesson(lesson);
    if (block.size() < kMarksSize || subject >= kSubjects || topic >= kCatalogueSlots ||
        l >= kCatalogueSlots)
        return -1;
    return lessonBits(block, subject, topic, l);
}

// A lesson answers its own bits; a topic or subject answers the rounded-up mean over the lessons
// the catalogue says are not empty. For bits 1, 2 and 2 the sum is 5, the count 3, and ceil(1.67)
// gives 2.
int Register::markInBlock(const std::string& block, CatalogueCode what,
                          const CatalogueImage& catalogue) {
    if (block.size() < kMarksSize) return -1;
    const int subject = code::subject(what);
    if (subject >= kSubjects) return -1;

    int sum = 0;
    int count = 0;
    // Counts only lessons with tests, so a free lesson slot never pulls an average down with its
    // zero bits.
    auto addTopic = [&](int topic) {
        for (int l = 0; l < kCatalogueSlots; ++l) {
            if (catalogue.isLessonEmpty(code::make(subject, topic, l))) continue;
            sum += lessonBits(block, subject, topic, l);
            ++count;
        }
    };

    const int topic = code::topic(what);
    const int lesson = code::lesson(what);
    if (topic == code::kNone) {
        if (catalogue.isSubjectEmpty(code::make(subject))) return -1;
        for (int t = 0; t < kCatalogueSlots; ++t) {
            if (!catalogue.isTopicEmpty(code::make(subject, t))) addTopic(t);
        }
    } else if (lesson == code::kNone) {
        if (catalogue.isTopicEmpty(code::make(subject, topic))) return -1;
        addTopic(topic);
    } else {
        if (catalogue.isLessonEmpty(code::make(subject, topic, lesson))) return -1;
        return lessonBits(block, subject, topic, lesson);
    }
    // A subject or topic that holds no lesson with tests has nothing to rate, and this also keeps
    // the division below from dividing by zero.
    if (count == 0) return -1;
    return static_cast<int>(std::ceil(static_cast<double>(sum) / count));
}

// The probe file closes again at the end of the constructor; nothing is kept open between calls.
Register::Register(std::string fileName, KbContext context)
    : fileName_(std::move(fileName)), ctx_(context) {
    const JournalFile probe = open(JournalFile::Mode::Read);
    if (probe.isOpen()) return;
    // Only a missing file is replaced: one that is there but will not open keeps its data.
    if (probe.openError() != ENOENT) {
        report(kCannotOpenRegister);
        return;
    }
    if (!JournalFile::createZeroFilled(ctx_.env, ctx_.dir, fileName_, kFileSize))
        report(kCannotOpenRegister);
    // Opens the created file once more to confirm it can be read.
    if (!open(JournalFile::Mode::Read).isOpen()) report(kCannotOpenRegister);
}

// Each call makes a fresh JournalFile for the caller's scope, so every operation opens and closes
// the file for itself.
reg::JournalFile Register::open(reg::JournalFile::Mode mode) const {
    return reg::JournalFile(ctx_.env, ctx_.dir, fileName_, mode);
}

// Covers all kFileSize bytes, so any two writers exclude each other whatever fields they touch.
kb::HeldLock Register::writeLock() const {
    return kb::HeldLock(ctx_.env, ctx_.dir, fileName_, kb::LockKind::Exclusive, 0, kFileSize);
}

// A negative descriptor means the file itself could not be opened, reported with the open's cause;
// otherwise the lock is held elsewhere and the file is reported as busy.
bool Register::locked(const kb::HeldLock& lock, const Notice& cannotOpen) {
    if (lock.locked()) return true;
    report(lock.fd() < 0 ? kbmsg::withCause(cannotOpen, lock.openError())
                         : kbmsg::busy(kFileLabel));
    return false;
}

// Takes its own exclusive lock over the whole file instead of writeLock.
void Register::createEmpty() {
    // Zeroed in place, so that the file (and the locks other runs hold on it) stays the same.
    const kb::HeldLock lock(ctx_.env, ctx_.dir, fileName_, kb::LockKind::Exclusive, 0, kFileSize,
                            true);
    if (!locked(lock, kCannotOpenRegister)) return;
    kb::Env& env = ctx_.env;
    // Writes through the lock's descriptor, and the truncate then cuts a longer file back to
    // kFileSize.
    const std::string zeros(kFileSize, '\0');
    if (!env.writeAt(lock.fd(), 0, zeros.data(), zeros.size()) ||
        !env.truncate(lock.fd(), kFileSize))
        report(kCannotOpenRegister);
}

// Returns the raw bytes, zeros included; past the end of a short file they read as zeros, so a
// free slot and a missing one look alike.
std::optional<std::string> Register::readField(std::size_t offset, std::size_t width) {
    const JournalFile file = open(JournalFile::Mode::Read);
    std::string field;
    if (!file.readAt(offset, width, field)) return std::nullopt;
    return field;
}

// Keeps the bytes before the first zero and converts them from the file's code page; a field of
// all zeros gives an empty name.
std::string Register::fieldText(const std::string& field) const {
    const auto end = field.find('\0');
    return ctx_.codec.fromFile(std::string_view(field).substr(0, end));
}

// A group code outside 0..14 gives an empty name without a notice; only a failed read is reported.
std::string Register::groupName(StudentCode code) {
    const int g = student::group(code);
    if (!isSlot(g)) return {};
    const auto field = readField(groupNameOffset(g), kGroupNameWidth);
    if (!field) {
        report(kCannotOpenForNames);
        return {};
    }
    return fieldText(*field);
}

// A missing group is reported, but a missing student slot returns empty without a notice.
std::string Register::studentName(StudentCode code) {
    const int g = student::group(code);
    if (g == student::kNone) {
        report(kStudentWithoutGroup);
        return {};
    }
    const int s = student::slot(code);
    if (!isSlot(s)) return {};
    const auto field = readField(studentNameOffset(g, s), kStudentNameWidth);
    if (!field) {
        report(kCannotOpenForNames);
        return {};
    }
    return fieldText(*field);
}

// One open for all 15 fields; any failed read gives up the whole list rather than return a partial
// one.
std::optional<Register::Names> Register::readGroupNames() {
    const JournalFile file = open(JournalFile::Mode::Read);
    Names names;
    std::string field;
    for (int g = 0; g < kSlots; ++g) {
        if (!file.readAt(groupNameOffset(g), kGroupNameWidth, field)) return std::nullopt;
        names[g] = fieldText(field);
    }
    return names;
}

std::optional<Register::Names> Register::readStudentNames(int g) {
    const JournalFile file = open(JournalFile::Mode::Read);
    Names names;
    std::string field;
    for (int s = 0; s < kSlots; ++s) {
        if (!file.readAt(studentNameOffset(g, s), kStudentNameWidth, field)) return std::nullopt;
        names[s] = fieldText(field);
    }
    return names;
}

// Converts first, then pads with zeros to width plus zeroTail; a converted name longer than width
// is cut at width. Freeing a student writes 30 + 480 = 510 zero bytes, one whole student block.
bool Register::writeName(std::size_t offset, std::size_t width, const std::string& name,
                         std::size_t zeroTail) {
    std::string bytes = ctx_.codec.toFile(name);
    bytes.resize(width + zeroTail, '\0');
    const JournalFile file = open(JournalFile::Mode::ReadWrite);
    if (!file.writeAt(offset, bytes)) {
        report(kCannotOpenForRename);
        return false;
    }
    return true;
}

// The lock lives until return, so it covers the write; the && skips the write when the lock was
// not had.
bool Register::setGroupName(StudentCode code, const std::string& name) {
    const auto lock = writeLock();
    return locked(lock, kCannotOpenForRename) && writeGroupName(code, name);
}

bool Register::setStudentName(StudentCode code, const std::string& name) {
    const auto lock = writeLock();
    return locked(lock, kCannotOpenForRename) && writeStudentName(code, name);
}

// Checks run blank, then length, then slot; a bad slot returns false without a notice. The length
// is measured on the name before it is converted to the file's code page.
bool Register::writeGroupName(StudentCode code, const std::string& name) {
    // Only a delete empties a name; one of blanks would read back as a free slot.
    if (!name.empty() && isBlankName(name)) {
        report(kBadGroupName);
        return false;
    }
    if (name.size() > kGroupNameWidth) {
        report(kNameTooLong);
        return false;
    }
    const int g = student::group(code);
    if (!isSlot(g)) return false;
    return writeName(groupNameOffset(g), kGroupNameWidth, name, 0);
}

bool Register::writeStudentName(StudentCode code, const std::string& name) {
    if (!name.empty() && isBlankName(name)) {
        report(kBadStudentName);
        return false;
    }
    if (name.size() > kStudentNameWidth) {
        report(kNameTooLong);
        return false;
    }
    const int g = student::group(code);
    const int s = student::slot(code);
    if (!isSlot(g) || !isSlot(s)) return false;
    // Name and marks block are adjacent: freeing the slot clears both in one write.
    return writeName(studentNameOffset(g, s), kStudentNameWidth, name,
                     name.empty() ? kMarksSize : 0);
}

// On a missing group or a failed read it reports and then answers true.
bool Register::isGroupEmpty(StudentCode code) {
    const int g = student::group(code);
    if (g == student::kNone) {
        report(kStudentWithoutGroup);
        return true;
    }
    const auto names = readStudentNames(g);
    if (!names) {
        report(kCannotOpenForNames);
        return true;
    }
    for (const auto& n : *names) {
        if (!n.empty()) return false;
    }
    return true;
}

// The failure value is -1 for a group and kSlots (15) for a student, matching what addGroup and
// addStudent return.
int Register::addName(Level level, int g, const std::string& name) {
    const bool group = level == Level::Group;
    const int failure = group ? -1 : kSlots;
    if (isBlankName(name) || name.size() > (group ? kGroupNameWidth : kStudentNameWidth)) {
        report(group ? kBadGroupName : kBadStudentName);
        return failure;
    }
    // The free slot found must still be free when written: no other add may come between.
    const auto lock = writeLock();
    if (!locked(lock, kCannotOpenForNames)) return failure;
    // Names are read under the lock, so the duplicate check and the choice of free slot both see
    // what this write will change.
    const auto names = group ? readGroupNames() : readStudentNames(g);
    if (!names) {
        report(kCannotOpenForNames);
        return failure;
    }
    // Compares converted names byte for byte, so names that differ only in case count as
    // different.
    if (std::find(names->begin(), names->end(), name) != names->end()) {
        report(group ? kDuplicateGroup : kDuplicateStudent);
        return failure;
    }
    // Takes the lowest free slot: names "A", "", "B" give slot 1.
    const auto free =
        std::find_if(names->begin(), names->end(), [](const auto& n) { return n.empty(); });
    if (free == names->end()) {
        report(group ? kGroupsFull : kStudentsFull);
        return failure;
    }
    const int slot = static_cast<int>(free - names->begin());
    // Calls the lock-free writers, since this method already holds the lock and setGroupName would
    // ask for it again.
    const bool written = group ? writeGroupName(student::make(slot), name)
                               : writeStudentName(student::make(g, slot), name);
    if (!written) return failure;
    // Refreshes the shown list and then moves the current student code to the new slot at this
    // level.
    ctx_.refresh.refreshLevel(level, slot, name, true);
    ctx_.state.currentStudent =
        static_cast<StudentCode>(withSlotIn(level, ctx_.state.currentStudent, slot));
    return slot;
}

int Register::addGroup(const std::string& name) {
    return addName(Level::Group, student::kNone, name);
}

int Register::addStudent(StudentCode code, const std::string& name) {
    const int g = student::group(code);
    if (g == student::kNone) {
        report(kAddStudentNoGroup);
        return kSlots;
    }
    return addName(Level::Student, g, name);
}

// The student names are checked under the same lock as the delete, so no student can be added
// between the check and the write.
void Register::deleteGroup(StudentCode code) {
    const int g = student::group(code);
    if (g == student::kNone) {
        report(kDeleteGroupNoGroup);
        return;
    }
    const auto lock = writeLock();
    if (!locked(lock, kCannotOpenForNames)) return;
    const auto names = readStudentNames(g);
    if (!names) {
        report(kCannotOpenForNames);
        return;
    }
    for (const auto& n : *names) {
        if (!n.empty()) {
            report(kGroupNotEmpty);
            return;
        }
    }
    if (writeGroupName(code, "")) ctx_.refresh.refreshLevel(Level::Group, g, "", false);
}

// The empty name makes setStudentName clear the student's 510-byte block, marks included.
void Register::deleteStudent(StudentCode code) {
    const int g = student::group(code);
    const int s = student::slot(code);
    if (g == student::kNone || s == student::kNone) {
        report(kNoStudentChosen);
        return;
    }
    if (setStudentName(code, "")) ctx_.refresh.refreshLevel(Level::Student, s, "", false);
}

// Both a slot code and the catalogue code are checked before locking, so a bad call returns false
// without touching the file or reporting.
bool Register::setMark(StudentCode code, CatalogueCode lesson, int stored) {
    const int g = student::group(code);
    const int s = student::slot(code);
    const int subject = code::subject(lesson);
    const int topic = code::topic(lesson);
    const int l = code::lesson(lesson);
    // A code outside the block or a value wider than two bits would overwrite a neighbour.
    if (!isSlot(g) || !isSlot(s) || subject >= kSubjects || topic >= kCatalogueSlots ||
        l >= kCatalogueSlots || stored < 0 || stored > 3) {
        return false;
    }
    // Read, changed and written back as one step: another rating of this student in another
    // program waits for it and then changes the block as written.
    const auto lock = writeLock();
    if (!locked(lock, kCannotOpenForMarks)) return false;
    const JournalFile file = open(JournalFile::Mode::ReadWrite);
    std::string block;
    if (!file.readAt(marksOffset(g, s), kMarksSize, block)) {
        report(kCannotOpenForMarks);
        return false;
    }
    // For lesson 5 and stored 2, the shift is 10, the mask clears bits 10..11, and a word 0x0C00
    // becomes 0x0800; the other lessons' bits are kept.
    auto* word = reinterpret_cast<unsigned char*>(block.data()) + markWordOffset(subject, topic);
    const std::uint32_t shift = 2 * static_cast<std::uint32_t>(l);
    const std::uint32_t value = (le::read32(word) & ~(std::uint32_t{3} << shift)) |
                                (static_cast<std::uint32_t>(stored) << shift);
    le::write32(word, value);
    // Writes back the whole 480-byte block at the offset it was read from.
    if (!file.writeAt(marksOffset(g, s), block)) {
        report(kCannotOpenForMarks);
        return false;
    }
    return true;
}

// Reads the whole file once, then visits all 15 x 15 student blocks at the same word; it returns
// false at the first failed write, and words written before it stay written.
bool Register::clearLessonMarks(CatalogueCode lesson) {
    const int subject = code::subject(lesson);
    const int topic = code::topic(lesson);
    const int l = code::lesson(lesson);
    if (subject >= kSubjects || topic >= kCatalogueSlots || l >= kCatalogueSlots) return false;
    const auto lock = writeLock();
    if (!locked(lock, kCannotOpenForMarks)) return false;
    const JournalFile file = open(JournalFile::Mode::ReadWrite);
    std::string all;
    if (!file.readAt(0, kFileSize, all)) {
        report(kCannotOpenForMarks);
        return false;
    }
    const std::uint32_t bits = std::uint32_t{3} << (2 * static_cast<std::uint32_t>(l));
    // Only the words that hold a mark are written back: a register of no such marks (the
    // common case) is not written at all.
    for (int g = 0; g < kSlots; ++g) {
        for (int s = 0; s < kSlots; ++s) {
            const std::size_t at = marksOffset(g, s) + markWordOffset(subject, topic);
            auto* word = reinterpret_cast<unsigned char*>(all.data()) + at;
            const std::uint32_t value = le::read32(word);
            if ((value & bits) == 0) continue;
            le::write32(word, value & ~bits);
            if (!file.writeAt(at, std::string_view(all).substr(at, 4))) {
                report(kCannotOpenForMarks);
                return false;
            }
        }
    }
    return true;
}

// An invalid slot code gives nullopt without a notice, whatever reportFailure says.
std::optional<std::string> Register::marksBlock(StudentCode code, bool reportFailure) {
    const int g = student::group(code);
    const int s = student::slot(code);
    if (!isSlot(g) || !isSlot(s)) return std::nullopt;
    auto block = readField(marksOffset(g, s), kMarksSize);
    if (!block && reportFailure) report(kCannotOpenForMarks);
    return block;
}

// The marks block is read before the subject is checked and the catalogue loaded; an out-of-range
// subject skips the catalogue read.
int Register::markOf(StudentCode code, CatalogueCode what, Catalogue& catalogue) {
    const auto block = marksBlock(code);
    if (!block || code::subject(what) >= kSubjects) return -1;
    const auto image = catalogue.load();
    if (!image) return -1;
    return markInBlock(*block, what, *image);
}

int Register::markOf(StudentCode code, CatalogueCode what, const CatalogueImage& catalogue) {
    const auto block = marksBlock(code);
    if (!block) return -1;
    return markInBlock(*block, what, catalogue);
}

// The level dispatchers return empty, false or kSlots, or do nothing, for any level other than
// group or student.
std::string Register::name(Level level, StudentCode code) {
    if (level == Level::Group) return groupName(code);
    if (level == Level::Student) return studentName(code);
    return {};
}

bool Register::setName(Level level, StudentCode code, const std::string& name) {
    if (level == Level::Group) return setGroupName(code, name);
    if (level == Level::Student) return setStudentName(code, name);
    return false;
}

int Register::add(Level level, StudentCode parent, const std::string& name) {
    if (level == Level::Group) return addGroup(name);
    if (level == Level::Student) return addStudent(parent, name);
    return kSlots;
}

void Register::remove(Level level, StudentCode code) {
    if (level == Level::Group) deleteGroup(code);
    if (level == Level::Student) deleteStudent(code);
}

}  // namespace klio
