// The register and the progress report over any "jurnal.txt" and "predmets.txt": names stay in
// their fields, marks in 0..3 or -1, and every report line within the 79 columns of a list.

#include "fuzz/fuzz_support.h"
#include "fuzz/work_directory.h"
#include "kb/catalogue.h"
#include "register/progress_report.h"
#include "register/register.h"

namespace {

using namespace klio;

// The widest report line allowed; every line of each report built below is checked against it.
constexpr std::size_t kMaxReportLine = 79;

// Members are built in declaration order, so notices, refresh and state exist before catalogue and
// journal are built from them.
struct Setup {
    SilentNotices notices;
    NoRefresh refresh;
    ProgramState state;
    Catalogue catalogue{
        "predmets.txt",
        {notices, refresh, state, TextCodec::identity(), kb::systemEnv(), fuzz::workDirectory()}};
    Register journal{
        "jurnal.txt",
        {notices, refresh, state, TextCodec::identity(), kb::systemEnv(), fuzz::workDirectory()}};
};

void checkMark(int mark) {
    FUZZ_CHECK(mark >= -1 && mark <= 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::enterWorkDir();
    const auto parts = fuzz::splitInput(data, size, 2);
    fuzz::writeFile("predmets.txt", parts[0]);
    fuzz::writeFile("jurnal.txt", parts[1]);
    // Built once and never deleted, so every input reuses the same catalogue and register and no
    // destructor of them runs at exit.
    static Setup* setup = new Setup;
    Register& journal = setup->journal;
    Catalogue& catalogue = setup->catalogue;

    // Group and student the input chooses: the first bytes, else the first named ones.
    int group = size > 4 ? data[4] % Register::kSlots : 0;
    // Every group slot's name must fit its field and hold no NUL, whatever the files contain.
    for (int g = 0; g < Register::kSlots; ++g) {
        const std::string name = journal.groupName(student::make(g));
        FUZZ_CHECK(name.size() <= Register::kGroupNameWidth);
        FUZZ_CHECK(name.find('\0') == std::string::npos);
    }
    // The result is unused; the call only has to finish without breaking an invariant.
    journal.isGroupEmpty(student::make(group));
    int pupil = size > 5 ? data[5] % Register::kSlots : 0;
    for (int s = 0; s < Register::kSlots; ++s)
        FUZZ_CHECK(journal.studentName(student::make(group, s)).size() <=
                   Register::kStudentNameWidth);
    const StudentCode who = student::make(group, pupil);

    // Subject, topic and lesson come from bytes 6 to 8, in 0..7, 0..14 and 0..14; an input of 8
    // bytes or fewer leaves the lesson at 0.
    const int pickS = size > 6 ? data[6] % 8 : 0;
    const int pickT = size > 7 ? data[7] % 15 : 0;
    const int pickL = size > 8 ? data[8] % 15 : 0;
    // Runs from no code to a full lesson code, so a report is built at each depth of the
    // catalogue.
    const CatalogueCode choices[] = {kNoCode, code::make(pickS), code::make(pickS, pickT),
                                     code::make(pickS, pickT, pickL)};
    for (const CatalogueCode chosen : choices) {
        // markOf is asked only for a real code, never for kNoCode.
        if (chosen != kNoCode) checkMark(journal.markOf(who, chosen, catalogue));
        ProgramState state;
        state.currentStudent = who;
        state.currentCode = chosen;
        // A report may be absent; when present it must have at least two lines and none wider than
        // 79 columns.
        if (const auto lines = buildProgressReport(journal, catalogue, state)) {
            FUZZ_CHECK(lines->size() >= 2);
            for (const std::string& line : *lines) FUZZ_CHECK(line.size() <= kMaxReportLine);
        }
    }
    // A state with only a subject chosen and the student left at its default must give no report.
    ProgramState nobody;
    nobody.currentCode = code::make(pickS);
    FUZZ_CHECK(!buildProgressReport(journal, catalogue, nobody));
    return 0;
}
