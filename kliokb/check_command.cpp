// `kliokb check`: reads every file of the knowledge base, never writes, and prints one line per
// finding and a summary. The exit status tells a script whether the base is damaged.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "kb/catalogue.h"
#include "kb/env.h"
#include "kb/kb_lock.h"
#include "kb/store_files.h"
#include "kliokb/check_catalogue.h"
#include "kliokb/check_findings.h"
#include "kliokb/check_stores.h"
#include "kliokb/commands.h"
#include "kliokb/exit_status.h"
#include "kliokb/knowledge_dir.h"
#include "register/register.h"

namespace klio::kliokb {
namespace {

using check::Findings;
using check::Place;
using check::Weight;

constexpr const char* kCatalogueFile = kb::kCatalogueFile;
constexpr const char* kRegisterFile = kb::kRegisterFile;

// Marks kept under a lesson slot the catalogue has free: no program shows them, but a lesson
// added there before marks were cleared with their lesson would have inherited them.
void checkMarksOfFreeLessons(const RegisterImage& journal, const CatalogueImage& names,
                             Findings& findings) {
    // The free lesson slots, found once: every student's block is looked at under each of them.
    std::vector<CatalogueCode> freeLessons;
    // Every subject, topic and lesson slot is visited; the list is built before the students so
    // the catalogue is asked once per lesson, not once per student.
    for (int subject = 0; subject < kSubjectSlots; ++subject)
        for (int topic = 0; topic < kSlots; ++topic)
            for (int l = 0; l < kSlots; ++l) {
                const CatalogueCode lesson = code::make(subject, topic, l);
                if (!names.hasName(Level::Lesson, lesson)) freeLessons.push_back(lesson);
            }
    // Every group and student slot is scanned whether it is named or not, so marks left in a free
    // student slot are reported too.
    for (int g = 0; g < Register::kSlots; ++g) {
        for (int s = 0; s < Register::kSlots; ++s) {
            const std::string block = journal.marksBlock(g, s);
            const StudentCode who = student::make(g, s);
            for (const CatalogueCode lesson : freeLessons) {
                // A count of zero or below means no marks are kept for this lesson in the block;
                // any positive count gives one finding per student and lesson.
                if (Register::storedBitsInBlock(block, lesson) <= 0) continue;
                // The order key puts the student code above the 16-bit lesson code, so these
                // findings sort by student, then lesson: student 0x12 with lesson 0x2140 gives
                // 0x122140.
                findings.add(Weight::Suspicious, Place::Register,
                             std::string(kRegisterFile) + ": ученик " + check::hex(who, 2) + " «" +
                                 check::printable(journal.groupName(g)) + " / " +
                                 check::printable(journal.studentName(g, s)) +
                                 "»: оценка под свободным уроком " + check::hex(lesson, 4) +
                                 ", программы сотрут её, когда сюда добавят урок",
                             (std::uint64_t{who} << 16) | lesson);
            }
        }
    }
}

void checkRegister(const KnowledgeDir& kd, Findings& findings, const CatalogueImage& names) {
    const std::string file = kRegisterFile;
    // A missing register is only suspicious, since the programs create it; any other failed read
    // is damage and ends the register checks, leaving the marks unchecked.
    const kb::ReadResult read = kb::readFile(kd.env, kd.dir, file, Register::kFileSize);
    if (read.status == kb::ReadResult::Status::Missing) {
        findings.add(Weight::Suspicious, Place::Register,
                     file + ": файла нет, программы создадут пустой при запуске");
        return;
    }
    if (!read.read()) {
        findings.add(Weight::Damage, Place::Register, file + ": не читается");
        return;
    }
    // The size is checked apart from the read, so a file of the wrong size still goes through
    // every check below; a size that cannot be had gives no finding.
    if (const auto size = kb::fileSize(kd.env, kd.dir, file); size && *size != Register::kFileSize)
        findings.add(Weight::Damage, Place::Register,
                     file + ": размер " + check::groupedNumber(*size) + " байт, а должен быть " +
                         check::groupedNumber(Register::kFileSize));
    // A short file reads as zero bytes past its end, as the register does.
    const RegisterImage journal(read.bytes);
    // Same rule as the catalogue's blank check: empty is free, only a non-empty all-blank name is
    // damage. `order` is the group or student code so these sort among the other register
    // findings.
    auto blank = [&](const std::string& name, const std::string& what, std::uint64_t order) {
        if (name.empty() || !isBlankName(name)) return;
        findings.add(Weight::Damage, Place::Register,
                     file + ": " + what +
                         ": имя из одних пробелов, программы покажут его как свободное место",
                     order);
    };
    // Groups are ordered by student::make(g) and students by student::make(g, s), and every slot
    // is looked at, those of free groups included.
    for (int g = 0; g < Register::kSlots; ++g) {
        blank(journal.groupName(g), "группа " + check::hex(student::make(g), 2), student::make(g));
        for (int s = 0; s < Register::kSlots; ++s)
            blank(journal.studentName(g, s), "ученик " + check::hex(student::make(g, s), 2),
                  student::make(g, s));
    }
    // Only groups with no name: a student named there has no group to be reached through.
    for (int g = 0; g < Register::kSlots; ++g) {
        if (!journal.groupName(g).empty()) continue;
        for (int s = 0; s < Register::kSlots; ++s) {
            const std::string name = journal.studentName(g, s);
            if (name.empty()) continue;
            const StudentCode code = student::make(g, s);
            findings.add(Weight::Damage, Place::Register,
                         file + ": ученик " + check::hex(code, 2) + " «? / " +
                             check::printable(name) +
                             "»: имя записано в пустой группе, программы его не покажут",
                         code);
        }
    }
    // Needs the catalogue names, which is why runCheck reads the catalogue before anything else.
    checkMarksOfFreeLessons(journal, names, findings);
}

// What a compaction or an index save stopped halfway left; the next run alone removes it.
void checkLeftovers(const KnowledgeDir& kd, Findings& findings) {
    kb::Env& env = kd.env;
    auto leftover = [&](const std::string& name, const char* what) {
        findings.add(Weight::Suspicious, Place::Leftovers,
                     name + ": остался от " + what + ", следующий запуск его удалит");
    };
    // Lesson store, then test store; a temporary index that compactionPending recognises is left
    // out here because StoreCheck reports it with its own store.
    for (const kb::StoreFiles& files : {kb::StoreFiles::lessons(), kb::StoreFiles::tests()}) {
        // A pending compaction's index is reported with its store.
        if (env.exists(kd.dir, files.tempIndex) && !kb::compactionPending(files, env, kd.dir))
            leftover(files.tempIndex, "прерванного сжатия");
        if (env.exists(kd.dir, files.tempRecords))
            leftover(files.tempRecords, "прерванного сжатия");
    }
    // Directory entries are sorted by name because these findings carry no order key: the stable
    // sort in print keeps them in the order they were added, so two runs print them alike.
    std::vector<std::string> temporaries;
    for (std::string& name : kd.dir.entries())
        if (kb::isLeftTemporary(name)) temporaries.push_back(std::move(name));
    std::sort(temporaries.begin(), temporaries.end());
    for (const std::string& name : temporaries) leftover(name, "прерванной записи индекса");
}

}  // namespace

// Takes the ReadingHold first and keeps it until return; when it cannot be taken the run ends with
// kUnusable and prints no findings.
int runCheck(Io& io, const KnowledgeDir& kd) {
    const auto hold = ReadingHold::take(io, kd);
    if (!hold) return kUnusable;
    const kb::ReadResult catalogue =
        kb::readFile(kd.env, kd.dir, kCatalogueFile, CatalogueImage::kFileSize);
    // Every later check needs the catalogue names, so an unreadable catalogue stops the run before
    // any finding is added.
    if (!catalogue.read()) {
        io.err << "kliokb: не могу прочитать файл " << kCatalogueFile << '\n';
        return kUnusable;
    }
    const CatalogueImage names(catalogue.bytes);
    Findings findings;
    // The checks run catalogue, lessons, tests, register, leftovers, but print sorts by Place, so
    // the printed order follows Place rather than this call order.
    check::checkCatalogue(names, kb::fileSize(kd.env, kd.dir, kCatalogueFile), findings);
    check::checkLessonStore(names, kd.env, kd.dir, findings);
    check::checkTestStore(names, kd.env, kd.dir, findings);
    checkRegister(kd, findings, names);
    checkLeftovers(kd, findings);
    findings.print(io.out);
    // Only damage fails the run; suspicious and information findings still give kSuccess.
    return findings.count(Weight::Damage) > 0 ? kFailure : kSuccess;
}

}  // namespace klio::kliokb
