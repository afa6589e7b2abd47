// A load program for klioweb: one server on a fresh full knowledge base, STUDENTS simulated
// students taking rating tests in it at once, each with its own HTTP client and cookie, thinking
// between pages as people do, while an author saves lessons and tests in the same base through
// the data layer. Afterwards every mark a page showed must be in "jurnal.txt" and the last text
// of every save in the stores. It prints the p50/p99/max time of a page, the server's peak
// resident size and its CPU time per rating test.
// Usage: klio_web_load [STUDENTS] [SECONDS] [THINK_MS]
//   300 students, 60 s (or KLIO_WEB_LOAD_SECONDS), thinking from a quarter of THINK_MS to
//   THINK_MS (2000) before each page.
//
// One thread per student, in one process: a student spends nearly all its time asleep in its
// think time, so three hundred blocking clients cost the machine little more than three hundred
// sleeping threads, and each student's pages are timed by the thread that waits for them. On a
// busy machine a time includes the client thread's own wait for a core, so the figures are an
// upper bound of what the server alone needs, never a flattering one.

#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/codepage.h"
#include "common/notices.h"
#include "kb/catalogue.h"
#include "kb/directory.h"
#include "kb/env.h"
#include "kb/file_names.h"
#include "kb/kb_lock.h"
#include "kb/lessonstore.h"
#include "kb/teststore.h"
#include "register/register.h"

namespace {

using namespace klio;
using SteadyClock = std::chrono::steady_clock;

// The full base holds 15 groups of 15 students: the students beyond share a register slot, each
// on a lesson of its own subject, so that no two of them own the same mark.
constexpr int kRegisterSlots = kSlots * kSlots;
// The share of answers given right; the rest are wrong on purpose, so that the marks vary.
constexpr double kRightShare = 0.8;
constexpr unsigned kSeed = 1991;
// The author's subject: the students never take its lessons, so that their answers stay known.
constexpr int kAuthorSubject = kSubjectSlots - 1;

struct Student {
    int group = 0;
    int slot = 0;
    CatalogueCode lesson = kNoCode;
};

Student studentOf(int n) {
    const int place = n % kRegisterSlots;
    const int subject = n / kRegisterSlots;
    return {place / kSlots, place % kSlots, code::make(subject, place / kSlots, place % kSlots)};
}

// What every student's pages gave: times in microseconds, the last mark shown, the failures.
struct Outcome {
    std::vector<long> micros;
    int lastMark = 0;
    int runs = 0;
    int failures = 0;
    std::string firstFailure;
};

// A test's answer, by the lesson and the name its page shows, read from the test store.
using AnswerKey = std::map<std::pair<CatalogueCode, std::string>, std::string>;

AnswerKey readAnswers(const kb::Directory& dir, int students) {
    SilentNotices notices;
    NoRefresh refresh;
    ProgramState state;
    const KbContext context{notices, refresh, state, TextCodec::identity(), kb::systemEnv(), dir};
    Catalogue catalogue(kb::kCatalogueFile, context);
    TestStore tests(context);
    AnswerKey key;
    for (int n = 0; n < std::min(students, kRegisterSlots * kAuthorSubject); ++n) {
        const CatalogueCode lesson = studentOf(n).lesson;
        for (int k = 0; k < kSlots; ++k) {
            const CatalogueCode test =
                code::make(code::subject(lesson), code::topic(lesson), code::lesson(lesson), k);
            const auto record = tests.test(test);
            if (!record || record->answer.lines().empty()) continue;
            key[{lesson, cp::cp866ToUtf8(catalogue.testName(test))}] =
                cp::cp866ToUtf8(record->answer.lines().front());
        }
    }
    return key;
}

class StudentClient {
  public:
    StudentClient(int port, int n, const AnswerKey& answers, SteadyClock::time_point until,
                  int thinkMs, Outcome& out)
        : client_("127.0.0.1", port),
          who_(studentOf(n)),
          answers_(answers),
          until_(until),
          random_(kSeed + static_cast<unsigned>(n)),
          think_(thinkMs / 4, thinkMs),
          out_(out) {
        client_.set_connection_timeout(10);
        client_.set_read_timeout(30);
    }

    // Rating tests one after another until the time is up; a test begun is finished.
    void run() {
        while (SteadyClock::now() < until_) {
            if (!oneRun()) return;
            ++out_.runs;
        }
    }

  private:
    bool fail(const std::string& what) {
        if (out_.failures++ == 0) out_.firstFailure = what;
        return false;
    }

    void think() { std::this_thread::sleep_for(std::chrono::milliseconds(think_(random_))); }

    // One page: its time is taken, its cookie kept.
    httplib::Result timed(const std::function<httplib::Result()>& request) {
        const auto start = SteadyClock::now();
        auto result = request();
        out_.micros.push_back(static_cast<long>(
            std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - start)
                .count()));
        if (result && result->has_header("Set-Cookie")) {
            const std::string header = result->get_header_value("Set-Cookie");
            cookie_ = header.substr(0, header.find(';'));
        }
        return result;
    }
    httplib::Headers headers() const {
        if (cookie_.empty()) return {};
        return {{"Cookie", cookie_}};
    }
    bool get(const std::string& path, std::string* body = nullptr) {
        const auto result = timed([&] { return client_.Get(path.c_str(), headers()); });
        if (!result || result->status != 200)
            return fail(
                "GET " + path + ": " +
                (result ? std::to_string(result->status) : httplib::to_string(result.error())));
        if (body) *body = result->body;
        return true;
    }
    // A form, then the run's page it leads to (as a browser follows the redirect).
    bool post(const std::string& path, httplib::Params form, std::string& page) {
        if (!token_.empty()) form.emplace("token", token_);
        const auto result = timed([&] { return client_.Post(path.c_str(), headers(), form); });
        if (!result || result->status != 303)
            return fail(
                "POST " + path + ": " +
                (result ? std::to_string(result->status) : httplib::to_string(result.error())));
        if (!get("/run", &page)) return false;
        std::smatch m;
        static const std::regex token("name=\"token\" value=\"([0-9a-f]+)\"");
        token_ = std::regex_search(page, m, token) ? std::string(m[1]) : std::string();
        return true;
    }

    bool oneRun() {
        const std::string s = std::to_string(code::subject(who_.lesson));
        const std::string t = std::to_string(code::topic(who_.lesson));
        const std::string l = std::to_string(code::lesson(who_.lesson));
        token_.clear();
        std::string page;
        for (const std::string& path : std::vector<std::string>{
                 "/", "/base?b=.", "/subject?b=.&s=" + s, "/topic?b=.&s=" + s + "&t=" + t,
                 "/lesson?b=.&s=" + s + "&t=" + t + "&l=" + l}) {
            if (!get(path)) return false;
            think();
        }
        if (!post("/run/start", {{"b", "."}, {"s", s}, {"t", t}, {"l", l}, {"mode", "rating"}},
                  page))
            return false;
        think();
        if (!post("/run", {{"action", "group"}, {"group", std::to_string(who_.group)}}, page))
            return false;
        think();
        if (!post("/run", {{"action", "student"}, {"student", std::to_string(who_.slot)}}, page))
            return false;
        think();
        if (!post("/run", {{"action", "wish"}, {"hard", "no"}}, page)) return false;
        std::bernoulli_distribution right(kRightShare);
        for (int i = 0; i < 3; ++i) {
            think();
            std::smatch m;
            static const std::regex title("<h1>Тест : ([^<]*)</h1>");
            if (!std::regex_search(page, m, title)) return fail("no test page");
            const auto answer = answers_.find({who_.lesson, m[1]});
            if (answer == answers_.end()) return fail("no answer known for test " + m[1].str());
            if (!post("/run",
                      {{"action", "check"}, {"answer", right(random_) ? answer->second : "нет"}},
                      page))
                return false;
            think();
            if (!post("/run", {{"action", "next"}}, page)) return false;
        }
        std::smatch m;
        static const std::regex mark("Ваша оценка - ([2-5])");
        if (!std::regex_search(page, m, mark)) return fail("no mark page");
        out_.lastMark = std::stoi(m[1]);
        think();
        return true;
    }

    httplib::Client client_;
    Student who_;
    const AnswerKey& answers_;
    SteadyClock::time_point until_;
    std::mt19937 random_;
    std::uniform_int_distribution<int> think_;
    Outcome& out_;
    std::string cookie_;
    std::string token_;
};

// The author: saves lessons of its own subject and saves again the tests the students take
// (the hint changed, the answer kept), until told to stop; the last version of each.
struct Authored {
    std::map<CatalogueCode, int> last;
    int failures = 0;
};

void author(const kb::Directory& dir, int students, const std::atomic<bool>& stop, Authored& out) {
    SilentNotices notices;
    ProgramState state;
    kb::KnowledgeBaseLock lock(kb::systemEnv(), dir);
    if (!kb::startRun(lock, kb::systemEnv(), dir)) {
        ++out.failures;
        return;
    }
    LessonStore lessons(notices, state, TextCodec::identity(), kb::systemEnv(), dir);
    TestStore tests(notices, state, TextCodec::identity(), kb::systemEnv(), dir);
    auto lessonIndex = lessons.loadIndex();
    auto testIndex = tests.loadIndex();
    std::mt19937 random(kSeed);
    for (int version = 1; !stop; ++version) {
        const auto lesson =
            code::make(kAuthorSubject, version % kSlots, (version / kSlots) % kSlots);
        TStringArray text;
        text.add("v" + std::to_string(version));
        if (lessons.appendLesson(lessonIndex, lesson, text))
            out.last[lesson] = version;
        else
            ++out.failures;
        const CatalogueCode taken =
            studentOf(static_cast<int>(random() %
                                       static_cast<unsigned>(std::min(students, kRegisterSlots))))
                .lesson;
        const CatalogueCode test = code::make(code::subject(taken), code::topic(taken),
                                              code::lesson(taken), version % kSlots);
        auto record = tests.test(test);
        if (record) {
            record->hint = TStringArray();
            record->hint.add("v" + std::to_string(version));
            if (tests.appendTest(testIndex, *record, record->hard, record->ready))
                out.last[test] = version;
            else
                ++out.failures;
        }
        // An author types between saves; a few saves a second is already a busy one.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

pid_t spawn(const std::vector<std::string>& args, const std::string& errors) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    if (!errors.empty()) std::freopen(errors.c_str(), "w", stderr);
    ::execv(argv[0], argv.data());
    std::_Exit(127);
}

int waitFor(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A "Name:  value kB" line of /proc/PID/status, in kB; -1 when not there.
long statusKb(pid_t pid, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(name + ":")) {
            std::istringstream value(line.substr(name.size() + 1));
            long kb = -1;
            value >> kb;
            return kb;
        }
    return -1;
}

// User and system CPU time of `pid` so far, in seconds; -1 when not to be had.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    unsigned long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoul(field);
        if (i == 15) stime = std::stoul(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The port klioweb says it listens on (it was given port 0, to take a free one), once it has
// said so in `log`; 0 when it has not within the deadline.
int serverPort(const std::string& log) {
    static const std::regex listening("открыты на http://127\\.0\\.0\\.1:([0-9]+)/");
    const auto deadline = SteadyClock::now() + std::chrono::seconds(20);
    while (SteadyClock::now() < deadline) {
        std::ifstream in(log);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        if (std::smatch m; std::regex_search(text, m, listening)) return std::stoi(m[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

double percentileMs(std::vector<long>& v, double p) {
    if (v.empty()) return 0;
    const auto at = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(at), v.end());
    return static_cast<double>(v[at]) / 1000.0;
}

int load(int students, int seconds, int thinkMs) {
    std::string work = (std::filesystem::temp_directory_path() / "klio-web-load-XXXXXX").string();
    if (!::mkdtemp(work.data())) return 1;
    // The base and the server's log go with the run, however it ends.
    const std::unique_ptr<std::string, void (*)(std::string*)> removeWork(
        &work, [](std::string* w) {
            std::error_code ignored;
            std::filesystem::remove_all(*w, ignored);
        });
    const std::string base = work + "/base";
    if (waitFor(spawn({KLIO_MAKE_FULL_KB, base}, "")) != 0) {
        std::fprintf(stderr, "klio_web_load: the full knowledge base could not be made\n");
        return 1;
    }
    const auto dir = kb::Directory::open(base);
    if (!dir) return 1;
    const AnswerKey answers = readAnswers(*dir, students);

    const std::string log = work + "/klioweb.log";
    // The server's own limits, as a school runs it. Each page is a connection of its own, so the
    // one address of every simulated student stays within its limit of open connections.
    const pid_t server = spawn({KLIOWEB_PROGRAM, base, "--listen", "127.0.0.1:0"}, log);
    const int port = serverPort(log);
    int failures = 0;
    if (port == 0) {
        std::fprintf(stderr, "klio_web_load: klioweb did not start\n");
        ::kill(server, SIGTERM);
        waitFor(server);
        return 1;
    }

    std::atomic<bool> stopAuthor{false};
    Authored authored;
    std::thread authorThread(author, std::cref(*dir), students, std::cref(stopAuthor),
                             std::ref(authored));
    const double cpuBefore = cpuSeconds(server);
    const auto start = SteadyClock::now();
    const auto until = start + std::chrono::seconds(seconds);
    std::vector<Outcome> outcomes(static_cast<std::size_t>(students));
    {
        std::vector<std::jthread> threads;
        for (int n = 0; n < students; ++n)
            threads.emplace_back([&, n] {
                // Students arrive over the first think time, not in one burst.
                std::this_thread::sleep_for(std::chrono::milliseconds(n * thinkMs / students));
                StudentClient(port, n, answers, until, thinkMs,
                              outcomes[static_cast<std::size_t>(n)])
                    .run();
            });
    }
    const double wall = std::chrono::duration<double>(SteadyClock::now() - start).count();
    const double cpu = cpuSeconds(server) - cpuBefore;
    const long peakKb = statusKb(server, "VmHWM");
    stopAuthor = true;
    authorThread.join();
    ::kill(server, SIGTERM);
    failures += waitFor(server) != 0;
    failures += authored.failures;

    // Everything is there: every mark a page showed, the last text of every save.
    SilentNotices notices;
    NoRefresh refresh;
    ProgramState state;
    const KbContext context{notices, refresh, state, TextCodec::identity(), kb::systemEnv(), *dir};
    Register journal(kb::kRegisterFile, context);
    Catalogue catalogue(kb::kCatalogueFile, context);
    LessonStore lessons(context);
    TestStore tests(context);
    int missing = 0, runs = 0, studentFailures = 0;
    int shown[6] = {};
    std::vector<long> micros;
    std::string firstFailure;
    for (int n = 0; n < students; ++n) {
        Outcome& out = outcomes[static_cast<std::size_t>(n)];
        runs += out.runs;
        if (out.runs > 0) ++shown[out.lastMark];
        studentFailures += out.failures;
        if (firstFailure.empty()) firstFailure = out.firstFailure;
        micros.insert(micros.end(), out.micros.begin(), out.micros.end());
        const Student who = studentOf(n);
        if (out.runs > 0 && journal.markOf(student::make(who.group, who.slot), who.lesson,
                                           catalogue) != out.lastMark - 2)
            ++missing;
    }
    for (const auto& [c, version] : authored.last) {
        const std::string want = "v" + std::to_string(version);
        const bool isTest = code::test(c) != code::kNone;
        std::string got;
        if (isTest) {
            if (const auto test = tests.test(c); test && !test->hint.lines().empty())
                got = test->hint.lines().front();
        } else if (const auto text = lessons.lessonText(c); text && !text->lines().empty()) {
            got = text->lines().front();
        }
        missing += got != want;
    }

    std::printf("%d students, %d s, think %d-%d ms before a page, one author saving: %.1f s\n",
                students, seconds, thinkMs / 4, thinkMs, wall);
    std::printf(
        "pages: %zu; p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", micros.size(),
        percentileMs(micros, 0.50), percentileMs(micros, 0.99),
        micros.empty()
            ? 0.0
            : static_cast<double>(*std::max_element(micros.begin(), micros.end())) / 1000.0);
    std::printf("pages over 50 ms: %ld, over 1 s: %ld\n",
                static_cast<long>(
                    std::count_if(micros.begin(), micros.end(), [](long m) { return m > 50'000; })),
                static_cast<long>(std::count_if(micros.begin(), micros.end(),
                                                [](long m) { return m > 1'000'000; })));
    std::printf("server: peak RSS %.1f MB; CPU %.2f s, %.1f ms per rating test (%d tests)\n",
                static_cast<double>(peakKb) / 1024.0, cpu, runs > 0 ? cpu * 1000.0 / runs : 0.0,
                runs);
    std::printf("last marks shown: 2 x%d, 3 x%d, 4 x%d, 5 x%d\n", shown[2], shown[3], shown[4],
                shown[5]);
    std::printf(
        "marks and last texts checked: %d students, %zu texts; missing %d; failed pages %d%s%s; "
        "other failures %d\n",
        students, authored.last.size(), missing, studentFailures,
        firstFailure.empty() ? "" : ", the first: ", firstFailure.c_str(), failures);
    return missing == 0 && failures == 0 && studentFailures == 0 && runs > 0 ? 0 : 1;
}

// `text` as a whole number within [low, high]; nullopt for anything else.
std::optional<int> number(const char* text, int low, int high) {
    int value = 0;
    const char* end = text + std::strlen(text);
    const auto [at, error] = std::from_chars(text, end, value);
    if (error != std::errc() || at != end || value < low || value > high) return std::nullopt;
    return value;
}

int run(int argc, char** argv) {
    const char* env = std::getenv("KLIO_WEB_LOAD_SECONDS");
    const auto students = number(argc > 1 ? argv[1] : "300", 1, kRegisterSlots * kAuthorSubject);
    const auto seconds = number(argc > 2 ? argv[2] : env ? env : "60", 1, 24 * 3600);
    const auto thinkMs = number(argc > 3 ? argv[3] : "2000", 0, 60'000);
    if (!students || !seconds || !thinkMs) {
        std::fprintf(stderr, "usage: klio_web_load [STUDENTS 1-%d] [SECONDS] [THINK_MS 0-60000]\n",
                     kRegisterSlots * kAuthorSubject);
        return 2;
    }
    return load(*students, *seconds, *thinkMs);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "klio_web_load: %s\n", e.what());
        return 1;
    }
}
