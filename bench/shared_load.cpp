// A load program for a shared knowledge base: many student processes take rating tests through
// the real commands on the headless screen while one author process saves lessons and tests in
// a loop. Afterwards every mark and every last text must be there; it prints the p50/p99 time
// of handling one key under that load. With THINK_MS each student pauses that long before a
// key (an open loop, as people type); without, keys follow each other at once (a closed loop).
// Usage: klio_load [STUDENTS] [ROUNDS] [THINK_MS]

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/knowledge_base.h"
#include "app/test_run.h"
#include "common/codepage.h"
#include "kb/catalogue.h"
#include "kb/compaction.h"
#include "kb/kb_lock.h"
#include "kb/lessonstore.h"
#include "kb/teststore.h"
#include "register/register.h"
#include "textmode/session.h"
#include "textmode/testrun/test_procedure.h"
#include "tui/headless.h"
#include "tui/tui.h"

namespace {

using namespace klio;
using Clock = std::chrono::steady_clock;

constexpr int kStudentsPerGroup = 15;
constexpr int kAuthoredLessons = 10;
constexpr const char* kStopFile = "load.stop";
// The author goes on at least this long, so that every text it owns is saved many times.
constexpr int kMinAuthorRounds = 60;

std::string oem(const char* utf8) {
    return cp::utf8ToCp866(utf8);
}

class StderrNotices final : public Notices {
  public:
    void report(const Notice& notice) override {
        std::fprintf(stderr, "[%d] %s\n", static_cast<int>(::getpid()), notice.tmText.c_str());
        ++count;
    }
    int count = 0;
};

struct Base {
    CatalogueCode lesson = kNoCode;
    std::vector<CatalogueCode> tests;
};

TypeTest testRecord(CatalogueCode code, int version) {
    TypeTest record(code, 300, 0, 1);
    record.task = textToLines(oem("Сколько будет 6 * 7?"));
    record.answer = textToLines("42");
    record.hint = textToLines("v" + std::to_string(version));
    return record;
}

// The load's directory (the current one once main has entered it), opened at the first use.
const kb::Directory& here() {
    static const kb::Directory dir = [] {
        auto opened = kb::Directory::open(".");
        if (!opened) std::abort();
        return std::move(*opened);
    }();
    return dir;
}

// The rated lesson with three ready tests, the author's lessons beside it, the students.
Base build(int students) {
    StderrNotices notices;
    NoRefresh refresh;
    ProgramState state;
    Register journal("jurnal.txt",
                     {notices, refresh, state, TextCodec::identity(), kb::systemEnv(), here()});
    Catalogue catalogue("predmets.txt",
                        {notices, refresh, state, TextCodec::identity(), kb::systemEnv(), here()});
    Base base;
    const int s = catalogue.addSubject(oem("Физика"));
    const int t = catalogue.addTopic(code::make(s), oem("Оптика"));
    base.lesson = code::make(s, t, catalogue.addLesson(code::make(s, t), oem("Линзы")));
    TestStore tests(notices, state, TextCodec::identity(), kb::systemEnv(), here());
    auto index = tests.loadIndex();
    for (const char* name : {"T1", "T2", "T3"}) {
        const auto code = static_cast<CatalogueCode>((base.lesson & 0xFFF0) |
                                                     catalogue.addTest(base.lesson, name));
        tests.appendTest(index, testRecord(code, 0), 0, 0);
        base.tests.push_back(code);
    }
    for (int l = 0; l < kAuthoredLessons; ++l)
        catalogue.addLesson(code::make(s, t), "L" + std::to_string(l));
    for (int n = 0; n < students; ++n) {
        const int g = n / kStudentsPerGroup;
        if (n % kStudentsPerGroup == 0) journal.addGroup("G" + std::to_string(g));
        journal.addStudent(student::make(g), "S" + std::to_string(n));
    }
    if (notices.count != 0) std::exit(2);
    return base;
}

StudentCode studentOf(int n) {
    return student::make(n / kStudentsPerGroup, n % kStudentsPerGroup);
}

class FixedRandom final : public app::RandomSource {
  public:
    int next() override { return 0; }
};

// One student's run: ROUNDS rating tests; writes the time of every key step, in microseconds.
int studentProcess(int n, const Base& base, int rounds, int thinkMs) {
    kb::KnowledgeBaseLock lock(kb::systemEnv(), here());
    if (!kb::startRun(lock, kb::systemEnv(), here())) return 3;
    StderrNotices notices;
    NoRefresh refresh;
    ProgramState state;
    auto dir = here().duplicate();
    if (!dir) return 3;
    textmode::Session session(app::Edition::Text, notices, refresh, state, kb::systemEnv(),
                              std::move(*dir));
    Register& journal = session.journal();
    Catalogue& catalogue = session.catalogue();
    std::vector<long> micros;
    for (int round = 0; round < rounds; ++round) {
        tui::TApplication app(std::make_unique<tui::HeadlessBackend>());
        auto& h = static_cast<tui::HeadlessBackend&>(app.backend());
        Clock::time_point last = Clock::now();
        auto step = [&](std::uint16_t key) {
            // A student reads and thinks before a key: that pause is not the key's time.
            if (thinkMs > 0)
                h.then([&] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(thinkMs));
                    last = Clock::now();
                });
            h.key(key).then([&] {
                const auto now = Clock::now();
                micros.push_back(
                    std::chrono::duration_cast<std::chrono::microseconds>(now - last).count());
                last = now;
            });
        };
        h.then([&] { last = Clock::now(); });
        step(tui::kbAltN);  // the normal level
        for (int test = 0; test < 3; ++test) {
            h.type("42");
            step(tui::getAltCode('K'));
            step(tui::getAltCode('A'));
        }
        step(tui::getAltCode('K'));  // the mark box
        state.currentCode = base.lesson;
        state.currentStudent = studentOf(n);
        FixedRandom random;
        textmode::runTestProcedure(session, true, random);
    }
    std::ofstream out("load.lat." + std::to_string(n));
    for (const long m : micros) out << m << '\n';
    const bool marked = journal.markOf(studentOf(n), base.lesson, catalogue) == 3;
    return marked && notices.count == 0 ? 0 : 4;
}

// The author: saves lessons and re-saves the rated tests until told to stop; then writes the
// last version of every text it saved.
int authorProcess(const Base& base) {
    kb::KnowledgeBaseLock lock(kb::systemEnv(), here());
    if (!kb::startRun(lock, kb::systemEnv(), here())) return 3;
    StderrNotices notices;
    ProgramState state;
    LessonStore lessons(notices, state, TextCodec::identity(), kb::systemEnv(), here());
    TestStore tests(notices, state, TextCodec::identity(), kb::systemEnv(), here());
    auto lessonIndex = lessons.loadIndex();
    auto testIndex = tests.loadIndex();
    std::map<CatalogueCode, int> last;
    int version = 0;
    while (version < kMinAuthorRounds || !std::filesystem::exists(kStopFile)) {
        ++version;
        const auto lesson =
            static_cast<CatalogueCode>((base.lesson & 0xFF0F) | ((1 + version % 10) << 4));
        if (lessons.appendLesson(lessonIndex, lesson, textToLines("v" + std::to_string(version))))
            last[lesson] = version;
        const CatalogueCode test = base.tests[version % base.tests.size()];
        if (tests.appendTest(testIndex, testRecord(test, version), 0, 1)) last[test] = version;
    }
    // What the lesson draft does on a save: the lesson store is compacted at the end.
    const auto compaction = compactStores({StoreKind::Lessons}, kb::systemEnv(), here());
    std::ofstream out("load.last");
    for (const auto& [code, v] : last) out << code << ' ' << v << '\n';
    std::printf("author: %d saves of each kind; compaction %s\n", version,
                compaction.failed() ? "failed" : "done or put off");
    return notices.count == 0 && !compaction.failed() ? 0 : 4;
}

int waitFor(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

long percentile(std::vector<long>& v, double p) {
    if (v.empty()) return 0;
    const auto at = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(at), v.end());
    return v[at];
}

// Argument `at` as a number; `fallback` when it is missing or not a number.
int numberArg(int argc, char** argv, int at, int fallback) {
    if (argc <= at) return fallback;
    const std::string_view text(argv[at]);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    const int students = std::clamp(numberArg(argc, argv, 1, 30), 1, 15 * 15);
    const int rounds = std::max(1, numberArg(argc, argv, 2, 20));
    const int thinkMs = std::clamp(numberArg(argc, argv, 3, 0), 0, 10000);
    std::string dir = (std::filesystem::temp_directory_path() / "klio-load-XXXXXX").string();
    if (!::mkdtemp(dir.data())) return 1;
    std::filesystem::current_path(dir);
    const Base base = build(students);

    const pid_t author = ::fork();
    if (author == 0) {
        const int rc = authorProcess(base);
        std::fflush(nullptr);
        std::_Exit(rc);
    }
    std::vector<pid_t> pids;
    const auto start = Clock::now();
    for (int n = 0; n < students; ++n) {
        const pid_t pid = ::fork();
        if (pid == 0) std::_Exit(studentProcess(n, base, rounds, thinkMs));
        pids.push_back(pid);
    }
    int failures = 0;
    for (const pid_t pid : pids) failures += waitFor(pid) != 0;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::ofstream(kStopFile) << "stop\n";
    failures += waitFor(author) != 0;

    // Everything is there: every mark, and the last version of every text the author saved.
    StderrNotices notices;
    NoRefresh refresh;
    ProgramState state;
    Register journal("jurnal.txt",
                     {notices, refresh, state, TextCodec::identity(), kb::systemEnv(), here()});
    Catalogue catalogue("predmets.txt",
                        {notices, refresh, state, TextCodec::identity(), kb::systemEnv(), here()});
    int missing = 0;
    for (int n = 0; n < students; ++n)
        missing += journal.markOf(studentOf(n), base.lesson, catalogue) != 3;
    LessonStore lessons(notices, state, TextCodec::identity(), kb::systemEnv(), here());
    TestStore tests(notices, state, TextCodec::identity(), kb::systemEnv(), here());
    std::ifstream lastFile("load.last");
    unsigned stored = 0;
    int version = 0, texts = 0;
    while (lastFile >> stored >> version) {
        ++texts;
        const std::string want = "v" + std::to_string(version);
        const auto c = static_cast<CatalogueCode>(stored);
        const bool isTest = code::test(c) != code::kNone;
        const auto lesson = isTest ? std::nullopt : lessons.lessonText(c);
        const auto test = isTest ? tests.test(c) : std::nullopt;
        const std::string got =
            isTest ? (test ? test->hint.at(0) : "") : (lesson ? lesson->at(0) : "");
        missing += got != want;
    }

    std::vector<long> micros;
    for (int n = 0; n < students; ++n) {
        std::ifstream in("load.lat." + std::to_string(n));
        for (long m = 0; in >> m;) micros.push_back(m);
    }
    std::printf(
        "%d students x %d rating tests, %d ms to think before a key, one author saving: %.1f s "
        "for the students\n",
        students, rounds, thinkMs, seconds);
    std::printf("key handling over %zu keys: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
                micros.size(), percentile(micros, 0.50) / 1000.0, percentile(micros, 0.99) / 1000.0,
                micros.empty() ? 0.0 : *std::max_element(micros.begin(), micros.end()) / 1000.0);
    std::printf(
        "marks and last texts checked: %d students, %d texts; missing %d; failed "
        "processes %d\n",
        students, texts, missing, failures);
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    return missing == 0 && failures == 0 ? 0 : 1;
}
