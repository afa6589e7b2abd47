// klioweb's pages and refusals, and the rules that keep a test run fair, against a server in
// process on a free port.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <latch>
#include <thread>

#include "kb/kb_lock.h"
#include "register/register.h"
#include "tests/web/web_fixture.h"
#include "web/html.h"

namespace klio::web::test {
namespace {

// "Москва", the first test's answer, as a form sends it.
const std::string kRightEncoded = "%D0%9C%D0%BE%D1%81%D0%BA%D0%B2%D0%B0";

// False when the request itself failed (no result), otherwise a substring search of the body.
bool has(const httplib::Result& result, const std::string& text) {
    return result && result->body.find(text) != std::string::npos;
}

// The run's mark of `lesson` as `dir`'s register holds it, in its stored two bits.
int storedMark(const std::string& dir, StudentCode student, CatalogueCode lesson) {
    // Reads the register file directly, not through the server, so it shows what was written to
    // disk.
    const std::string journal = readBytes(dir + "/jurnal.txt");
    const std::size_t marks =
        Register::marksOffset(student::group(student), student::slot(student));
    // A file too short to hold the student's block gives −1, a value no two-bit field can hold; a
    // run graded 5 leaves 3 here, as the rating tests check.
    if (journal.size() < marks + Register::kMarksSize) return -1;
    return Register::storedBitsInBlock(journal.substr(marks, Register::kMarksSize), lesson);
}

// How many connections of one browser send one form at the same moment (tabs, a form sent
// again and again): as many as the test server has workers, so that all of them meet.
constexpr std::size_t kTogether = 4;
using Statuses = std::array<int, kTogether>;

// A connection made beforehand, so that the forms sent over several of them leave together
// (rather than the connections' set-ups); each request goes in one write.
class Connection {
  public:
    // On a failed socket or connect, `fd_` is left at −1 and `exchange` then returns 0 at once.
    explicit Connection(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ >= 0 &&
            ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        if (fd_ >= 0) ::close(fd_);
    }

    // The status of the answer to `request`; 0 when none came within ten seconds.
    int exchange(const std::string& request) {
        // A short send counts as a failure; each request must leave in one write so the four
        // senders race on whole requests.
        if (fd_ < 0 || ::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) !=
                           static_cast<ssize_t>(request.size()))
            return 0;
        std::string answer;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The request carries "Connection: close", so the loop reads until the server closes (recv
        // returns 0) or ten seconds pass; polling in 100 ms slices keeps the deadline checked.
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd ready{fd_, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            answer.append(buffer, static_cast<std::size_t>(n));
        }
        std::smatch m;
        // Only the status of the first line counts; no answer, or one not starting with an
        // HTTP/1.1 status line, gives 0.
        if (!std::regex_search(answer, m, std::regex("^HTTP/1\\.1 ([0-9]{3})"))) return 0;
        return std::stoi(m[1]);
    }

  private:
    // −1 when the socket could not be made or connected.
    int fd_;
};

// Sends `form` with the run's current token from kTogether connections of one browser at the
// same moment; their statuses, in ascending order.
Statuses sendTogether(int port, Browser& b,
                      const std::vector<std::pair<std::string, std::string>>& form) {
    // Token first, then each field with its value URL-encoded. Every connection sends these same
    // bytes with the same cookie, so all four carry one form.
    std::string body = "token=" + b.token();
    for (const auto& [name, value] : form) body += "&" + name + "=" + urlEncode(value);
    const std::string request = "POST /run HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + b.cookie() +
                                "\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                                "Content-Length: " +
                                std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
                                body;
    // Each thread connects first and then waits at the latch until all four are connected, so the
    // requests leave together and not the connection set-ups.
    std::latch ready(kTogether);
    Statuses status{};
    const auto send = [&](std::size_t i) {
        Connection connection(port);
        ready.arrive_and_wait();
        status[i] = connection.exchange(request);
    };
    std::vector<std::thread> senders;
    for (std::size_t i = 0; i < kTogether; ++i) senders.emplace_back(send, i);
    for (std::thread& sender : senders) sender.join();
    // Sorted, so one taken and three refused always compares equal to {303, 409, 409, 409}
    // whichever connection won.
    std::sort(status.begin(), status.end());
    return status;
}

// A second lesson with a text (one line escaping-worthy, one with leading blanks), a subject
// whose name needs escaping, a subdirectory holding a copy of the base and one holding none.
class PagesTest : public WebTest {
  protected:
    void build(app::KnowledgeBase& kb) override {
        const TextCodec& c = kb.codec();
        // `lesson & 0xFF0F` clears bits 4–7, and `l << 4` puts the new lesson's index there,
        // placing "Призмы" beside the fixture's lesson.
        const int l = kb.catalogue().addLesson(lesson & 0xFF0F, c.fromUtf8("Призмы"));
        textLesson = static_cast<CatalogueCode>((lesson & 0xFF0F) | (l << 4) | 0xF);
        TStringArray lines;
        // One line carries <, >, & and a double quote to check escaping inside <pre>, the next
        // leading blanks to check they survive.
        lines.add(c.fromUtf8("Призма <преломляет> свет & \"разлагает\" его."));
        lines.add(c.fromUtf8("    отступ сохранён"));
        LessonStore store = kb.lessonStore();
        TSpravDict index = store.loadIndex();
        ASSERT_TRUE(store.appendLesson(index, textLesson, lines));
        kb.catalogue().addSubject(c.fromUtf8("<b>Химия</b> & Ко"));
        // "вторая" gets copies of the root's four base files, "пустая" none, so only the first is
        // offered on the root page.
        std::filesystem::create_directory(root + "/вторая");
        std::filesystem::create_directory(root + "/пустая");
        for (const std::string f : {"predmets.txt", "jurnal.txt", "test.spr", "test.txt"})
            std::filesystem::copy_file(root + "/" + f, root + "/вторая/" + f);
    }
    CatalogueCode textLesson = kNoCode;
};

TEST_F(PagesTest, EveryLevelDownToTheLessonWithTheCataloguesNames) {
    Browser b = browser();
    const auto bases = b.get("/");
    ASSERT_TRUE(bases);
    EXPECT_EQ(bases->status, 200);
    EXPECT_TRUE(has(bases, ">Текущая база знаний</a>"));
    // The subdirectory link carries its name percent-encoded in the href and plain in the text.
    EXPECT_TRUE(has(bases, "href=\"/base?b=%D0%B2%D1%82%D0%BE%D1%80%D0%B0%D1%8F\">[вторая]</a>"));
    EXPECT_FALSE(has(bases, "пустая"));

    EXPECT_TRUE(has(b.get("/base?b=%D0%B2%D1%82%D0%BE%D1%80%D0%B0%D1%8F"), ">Физика</a>"));
    // The & between query fields is written as &amp; inside the attribute.
    EXPECT_TRUE(has(b.get("/base?b=."), "href=\"/subject?b=.&amp;s=0\">Физика</a>"));
    EXPECT_TRUE(has(b.get("/subject?b=.&s=0"), ">Оптика</a>"));
    const auto lessons = b.get("/topic?b=.&s=0&t=0");
    EXPECT_TRUE(has(lessons, ">Линзы</a>"));
    EXPECT_TRUE(has(lessons, ">Призмы</a>"));

    const auto text = b.get("/lesson?b=.&s=0&t=0&l=" + std::to_string(code::lesson(textLesson)));
    EXPECT_EQ(text->status, 200);
    EXPECT_TRUE(has(text,
                    "<pre class=\"text\">Призма &lt;преломляет&gt; свет &amp; "
                    "&quot;разлагает&quot; его.\n    отступ сохранён\n</pre>"));
    EXPECT_TRUE(has(text, ">Самотест</button>"));
    EXPECT_TRUE(has(text, ">Рейтинг</button>"));

    // The fixture's own lesson got no text appended, so its page says it is not ready and has no
    // <pre>.
    const auto notReady = b.get("/lesson?" + lessonQuery());
    EXPECT_TRUE(has(notReady, "Этот урок пока не готов к встрече с Вами"));
    EXPECT_FALSE(has(notReady, "<pre"));
}

TEST_F(PagesTest, KnowledgeBaseTextIsEscaped) {
    Browser b = browser();
    const auto page = b.get("/base?b=.");
    // A subject name holding markup is shown as text, never as tags.
    EXPECT_TRUE(has(page, "&lt;b&gt;Химия&lt;/b&gt; &amp; Ко"));
    EXPECT_FALSE(has(page, "<b>Химия"));
}

TEST_F(PagesTest, OurOwnScriptAndStyleOnlyAndNoPathToTheFiles) {
    Browser b = browser();
    const auto page = b.get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    const std::string policy = page->get_header_value("Content-Security-Policy");
    // The policy allows no source by default and only this server's own scripts and styles.
    EXPECT_NE(policy.find("default-src 'none'"), std::string::npos);
    EXPECT_NE(policy.find("script-src 'self'"), std::string::npos);
    EXPECT_NE(policy.find("style-src 'self'"), std::string::npos);
    EXPECT_EQ(page->get_header_value("X-Content-Type-Options"), "nosniff");

    const auto css = b.get("/static/style.css");
    EXPECT_EQ(css->status, 200);
    EXPECT_EQ(css->get_header_value("Content-Type"), "text/css; charset=utf-8");
    const auto js = b.get("/static/countdown.js");
    EXPECT_EQ(js->status, 200);
    EXPECT_TRUE(has(js, "data-seconds"));
    // Plain base files, a dot-dot path raw and percent-encoded, the bare static directory: each is
    // refused with the same 404 page.
    for (const char* path : {"/predmets.txt", "/static/../predmets.txt",
                             "/static/%2e%2e/jurnal.txt", "/static/", "/jurnal.txt"}) {
        const auto refused = b.get(path);
        ASSERT_TRUE(refused) << path;
        EXPECT_EQ(refused->status, 404) << path;
        EXPECT_TRUE(has(refused, "Нет такой страницы")) << path;
    }
}

TEST_F(PagesTest, ChangesByAnotherProgramAreSeenWithoutARestart) {
    Browser b = browser();
    EXPECT_FALSE(has(b.get("/base?b=."), "Астрономия"));
    {
        // A second knowledge base object in the same process stands in for another program
        // changing the files; its scope closes before the server is asked again.
        ProgramState state;
        RecordingNotices notices;
        RecordingRefresh refresh;
        app::KnowledgeBase kb(app::Edition::Text, notices, refresh, state, klio::kb::systemEnv(),
                              rootDir());
        kb.catalogue().addSubject(kb.codec().fromUtf8("Астрономия"));
        std::filesystem::create_directory(root + "/третья");
        for (const std::string f : {"predmets.txt", "jurnal.txt"})
            std::filesystem::copy_file(root + "/" + f, root + "/третья/" + f);
    }
    // Both the new subject and the new directory appear with the same server still running.
    EXPECT_TRUE(has(b.get("/base?b=."), ">Астрономия</a>"));
    EXPECT_TRUE(has(b.get("/"), ">[третья]</a>"));
}

// Several bases in one server: a mark taken in a subdirectory's base lands in its register.
TEST_F(PagesTest, AMarkLandsInTheRegisterOfItsOwnBase) {
    const std::string rootBefore = file("jurnal.txt");
    const std::string secondBefore = file("вторая/jurnal.txt");
    Browser b = browser();
    httplib::Params form = startForm("rating");
    // The form's `b` field names the base directory the run will use.
    form.find("b")->second = "вторая";
    ASSERT_EQ(b.post("/run/start", form)->status, 303);
    b.act({{"action", "group"}, {"group", std::to_string(student::group(student))}});
    b.act({{"action", "student"}, {"student", std::to_string(student::slot(student))}});
    b.act({{"action", "wish"}, {"hard", "no"}});
    // The root base is used meanwhile by another browser.
    Browser other = browser();
    // Each answer in the "вторая" run alternates with a page of the root base from another
    // browser, so both bases are in use at once.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(has(other.get("/base?b=."), "Физика"));
        answer(b, rightAnswer(b));
    }
    EXPECT_TRUE(has(b.get("/run"), "Ваша оценка - 5"));
    // The root register is byte for byte as before; only the subdirectory's register holds the
    // mark.
    EXPECT_EQ(file("jurnal.txt"), rootBefore);
    const std::string second = file("вторая/jurnal.txt");
    EXPECT_NE(second, secondBefore);
    EXPECT_EQ(
        Register::storedBitsInBlock(
            second.substr(Register::marksOffset(student::group(student), student::slot(student)),
                          Register::kMarksSize),
            lesson),
        3);
}

// Two browsers on two bases, from two threads at once, while the process's current directory is
// an empty one elsewhere: every page and every mark goes through the bases' own directories, and
// the current directory is left as it was.
TEST_F(PagesTest, TwoBasesAtOnceFromTwoThreadsWithTheCurrentDirectoryElsewhere) {
    // Makes an empty temporary directory the process's current one for this test, so any relative
    // file access would land there.
    ScopedTempDir elsewhere(ScopedTempDir::Enter);
    constexpr int kRuns = 8;
    const auto takeRuns = [&](const std::string& key, std::atomic<int>& fives) {
        for (int run = 0; run < kRuns; ++run) {
            Browser b = browser();
            // `lessonQuery()` begins with the three characters "b=.", which `substr(3)` drops so
            // the base can be replaced by `key`. A lesson page without the rating button skips the
            // run, and the count of fives then falls short.
            if (!has(b.get("/lesson?b=" + urlEncode(key) + lessonQuery().substr(3)), "Рейтинг"))
                continue;
            httplib::Params form = startForm("rating");
            form.find("b")->second = key;
            b.post("/run/start", form);
            b.act({{"action", "group"}, {"group", std::to_string(student::group(student))}});
            b.act({{"action", "student"}, {"student", std::to_string(student::slot(student))}});
            b.act({{"action", "wish"}, {"hard", "no"}});
            for (int i = 0; i < 3; ++i) {
                // Answers and goes on by hand, three right answers in a row, so each run should
                // end with a 5.
                b.act({{"action", "check"}, {"answer", rightAnswer(b)}});
                b.act({{"action", "next"}});
            }
            if (has(b.get("/run"), "Ваша оценка - 5")) ++fives;
        }
    };
    std::atomic<int> rootFives{0};
    std::atomic<int> secondFives{0};
    std::thread first(takeRuns, ".", std::ref(rootFives));
    std::thread second(takeRuns, "вторая", std::ref(secondFives));
    first.join();
    second.join();
    // Every run of both threads ended with a 5, and each base's register holds 3 in the student's
    // field for the lesson.
    EXPECT_EQ(rootFives, kRuns);
    EXPECT_EQ(secondFives, kRuns);
    EXPECT_EQ(storedMark(root, student, lesson), 3);
    EXPECT_EQ(storedMark(root + "/вторая", student, lesson), 3);
    // Nothing was written to the empty current directory, and it is still current.
    EXPECT_EQ(std::filesystem::current_path(), elsewhere.path());
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
}

// While the server serves a base it holds it as a run does: another program's compaction, which
// needs the knowledge base's lock alone, does not get it.
TEST_F(PagesTest, TheServedBaseIsHeldSharedAgainstACompaction) {
    // The page is served first, so the server has opened the base before the child tries the lock.
    Browser b = browser();
    ASSERT_TRUE(has(b.get("/base?b=."), "Физика"));
    const std::string catalogue = root + "/predmets.txt";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // fcntl record locks belong to a process and are not inherited by fork, so the child meets the
    // server's lock as another program would.
    if (child == 0) {
        // Only system calls here: the parent has threads.
        const int fd = ::open(catalogue.c_str(), O_RDWR);
        // A non-waiting (F_SETLK) write lock on the one byte at the knowledge base lock offset.
        // The child exits 1 if it got it, 0 if refused and 2 if the file would not open.
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = static_cast<off_t>(kb::kKnowledgeBaseLockOffset);
        lock.l_len = 1;
        ::_exit(fd < 0 ? 2 : ::fcntl(fd, F_SETLK, &lock) == 0 ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Exit 0 means the write lock was refused while the server held the base.
    EXPECT_EQ(WEXITSTATUS(status), 0) << "another program could take the base for itself";
}

using RefusalsTest = WebTest;

// Values that do not parse or are out of range are 400. Values in range that name nothing are 404:
// s=8 is refused as malformed while s=1 is only absent.
TEST_F(RefusalsTest, UnknownMalformedAndOutOfRangeCodes) {
    struct Case {
        std::string path;
        int status;
        const char* says;
    };
    const std::string bad = "Неверный запрос";
    const Case cases[] = {
        {"/base", 400, "Неверный запрос"},
        {"/base?b=nowhere", 404, "Нет такой базы знаний"},
        {"/base?b=..", 404, "Нет такой базы знаний"},
        {"/base?b=%2Fetc", 404, "Нет такой базы знаний"},
        {"/base?b=.&b=x", 400, "Неверный запрос"},
        {"/subject?b=.", 400, "Неверный запрос"},
        {"/subject?b=.&s=8", 400, "Неверный запрос"},
        {"/subject?b=.&s=-1", 400, "Неверный запрос"},
        {"/subject?b=.&s=01", 400, "Неверный запрос"},
        {"/subject?b=.&s=1", 404, "Нет такого раздела"},
        {"/topic?b=.&s=0&t=15", 400, "Неверный запрос"},
        {"/topic?b=.&s=0&t=3", 404, "Нет такого раздела"},
        {"/lesson?b=.&s=0&t=0&l=14", 404, "Нет такого раздела"},
        {"/lesson?b=.&s=0&t=0&l=x", 400, "Неверный запрос"},
        {"/report?b=.&g=15", 400, "Неверный запрос"},
        {"/report?b=.&st=0", 400, "Неверный запрос"},
        {"/report?b=.&g=5", 404, "Нет такой группы"},
        {"/report?b=.&g=0&st=9", 404, "Нет такого студента"},
        {"/run", 404, "Тестирование не начато"},
        {"/nowhere", 404, "Нет такой страницы"},
    };
    Browser b = browser();
    for (const Case& c : cases) {
        const auto page = b.get(c.path);
        ASSERT_TRUE(page) << c.path;
        EXPECT_EQ(page->status, c.status) << c.path;
        EXPECT_TRUE(has(page, c.says)) << c.path;
        // Every refusal is a whole HTML page, not a bare status.
        EXPECT_TRUE(has(page, "<!DOCTYPE html>")) << c.path;
    }
    // A start with no mode, an unknown mode, an out-of-range lesson, a missing lesson or an
    // unknown base must fail without leaving a run behind.
    const httplib::Params badStarts[] = {
        {{"b", "."}, {"s", "0"}, {"t", "0"}, {"l", "0"}},  // no mode
        {{"b", "."}, {"s", "0"}, {"t", "0"}, {"l", "0"}, {"mode", "exam"}},
        {{"b", "."}, {"s", "0"}, {"t", "0"}, {"l", "15"}, {"mode", "self"}},
        {{"b", "."}, {"s", "0"}, {"t", "0"}, {"l", "7"}, {"mode", "self"}},  // no such lesson
        {{"b", "x"}, {"s", "0"}, {"t", "0"}, {"l", "0"}, {"mode", "self"}},
    };
    for (const auto& form : badStarts) {
        const auto page = b.post("/run/start", form);
        ASSERT_TRUE(page);
        EXPECT_GE(page->status, 400);
        EXPECT_EQ(b.get("/run")->status, 404) << "a refused start began a run";
    }
    // Acting with no run started is 404, not a form error.
    EXPECT_EQ(b.post("/run", {{"action", "next"}})->status, 404);
}

TEST_F(RefusalsTest, OversizedBodyIsRefusedWithAPage) {
    Browser b = browser();
    b.post("/run/start", startForm("self"));
    b.act({{"action", "wish"}, {"hard", "no"}});
    const std::string token = b.token();
    // A 70 KiB answer field, sent as the run's real form with its valid token.
    const auto page =
        b.postRaw("/run", "token=" + token + "&action=check&answer=" + std::string(70 * 1024, 'a'));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 413);
    EXPECT_TRUE(has(page, "Запрос слишком велик"));
    // The token is unchanged, so the refused request did not advance the run.
    EXPECT_EQ(b.token(), token) << "the refused answer was taken";
}

// The run's own refusals leave it where it was: the page's token, the test, the score.
TEST_F(RefusalsTest, BadTextAndForgedOrStaleFormsChangeNothing) {
    Browser b = browser();
    b.post("/run/start", startForm("self"));
    b.act({{"action", "wish"}, {"hard", "no"}});
    const std::string token = b.token();
    const std::string before = b.get("/run")->body;
    struct Case {
        std::string body;
        int status;
        const char* says;
    };
    // The cases cover invalid UTF-8, characters outside code page 866 in an answer and in a hint,
    // a wrong, missing or duplicated token (409), and an unknown or missing action (400).
    const Case cases[] = {
        {"token=" + token + "&action=check&answer=%D0%9C%FF", 400, "не UTF-8"},
        {"token=" + token + "&action=check&answer=%E2%82%AC", 400, "кодовой странице 866"},
        {"token=" + token + "&action=hint&answer=%F0%9F%98%80", 400, "кодовой странице 866"},
        {"token=0123&action=check&answer=x", 409, "Форма устарела"},
        {"action=check&answer=x", 409, "Форма устарела"},
        {"token=" + token + "&token=" + token + "0&action=check&answer=x", 409, "Форма устарела"},
        {"token=" + token + "&action=explode", 400, "Неверный запрос"},
        {"token=" + token, 400, "Неверный запрос"},
    };
    for (const Case& c : cases) {
        const auto page = b.postRaw("/run", c.body);
        ASSERT_TRUE(page) << c.body;
        EXPECT_EQ(page->status, c.status) << c.body;
        EXPECT_TRUE(has(page, c.says)) << c.body;
        // After each refusal the run page is byte for byte as before, so no draw, answer or score
        // changed.
        EXPECT_EQ(b.get("/run")->body, before) << c.body;
    }
    // Another browser cannot act on this run, even with its token.
    Browser other = browser();
    // The token alone is not enough: the other browser's cookie has no run, so it gets 404.
    EXPECT_EQ(other.postRaw("/run", "token=" + token + "&action=check&answer=x")->status, 404);
    EXPECT_EQ(b.get("/run")->body, before);
}

// A base whose files are gone is neither offered nor made anew; a run on it waits for them.
TEST_F(RefusalsTest, ABaseWithoutItsFilesIsNotMadeAnew) {
    Browser b = browser();
    b.post("/run/start", startForm("self"));
    const std::string catalogue = root + "/predmets.txt";
    // With the catalogue moved away, the run page says the base is unavailable, the base is
    // neither listed nor served, and no new empty catalogue is written.
    std::filesystem::rename(catalogue, catalogue + ".away");
    const auto run = b.get("/run");
    EXPECT_EQ(run->status, 503);
    EXPECT_TRUE(has(run, "База знаний недоступна"));
    EXPECT_EQ(b.get("/base?b=.")->status, 404);
    EXPECT_FALSE(has(b.get("/"), "Текущая база знаний"));
    EXPECT_FALSE(std::filesystem::exists(catalogue)) << "an empty catalogue was made";
    std::filesystem::rename(catalogue + ".away", catalogue);
    // Once the file is back, the same run continues at its wish page.
    EXPECT_TRUE(has(b.get("/run"), "Желаемая оценка"));
}

TEST_F(RefusalsTest, ChoicesOutsideTheRegisterAreRefused) {
    Browser b = browser();
    b.post("/run/start", startForm("rating"));
    // Out of range, absent, non-numeric and empty group choices are all 400 and leave the run at
    // the group choice.
    for (const char* group : {"15", "3", "x", ""}) {
        const auto page = b.act({{"action", "group"}, {"group", group}});
        EXPECT_EQ(page->status, 400) << group;
    }
    EXPECT_TRUE(has(b.get("/run"), "выберите группу"));
    b.act({{"action", "group"}, {"group", std::to_string(student::group(student))}});
    EXPECT_EQ(b.act({{"action", "student"}, {"student", "9"}})->status, 400);
    // The wish is refused while no student is chosen yet.
    EXPECT_EQ(b.act({{"action", "wish"}, {"hard", "yes"}})->status, 400)
        << "the wish before the student";
    EXPECT_TRUE(has(b.get("/run"), "выберите себя в группе"));
}

using RunTest = WebTest;

TEST_F(RunTest, RatingWithThreeRightAnswersWritesFiveIntoOneTwoBitField) {
    const std::string before = file("jurnal.txt");
    Browser b = browser();
    startRating(b);
    const auto wish = b.get("/run");
    EXPECT_TRUE(has(wish, "<h1>Желаемая оценка</h1>"));
    EXPECT_TRUE(has(wish, "Нажмите Yes для тестирования на 5,иначе - No"));
    ASSERT_EQ(b.act({{"action", "wish"}, {"hard", "no"}})->status, 303);
    for (int i = 0; i < 3; ++i) {
        const auto page = b.get("/run");
        EXPECT_TRUE(has(page, "Тест " + std::to_string(i + 1) + " из 3"));
        EXPECT_TRUE(has(page, "<h1>Тест : T" + std::to_string(i + 1) + "</h1>"));
        EXPECT_TRUE(has(page, "<dt>Предмет:</dt><dd>Физика</dd>"));
        EXPECT_TRUE(has(page, "data-seconds=\"60\""));
        answer(b, rightAnswer(b), false);
        EXPECT_TRUE(has(b.get("/run"), "Ваш ответ верен! Тест зачтен"));
        EXPECT_EQ(b.act({{"action", "next"}})->status, 303);
    }
    EXPECT_TRUE(has(b.get("/run"), "Ваша оценка - 5"));

    const std::string after = file("jurnal.txt");
    ASSERT_EQ(after.size(), before.size());
    std::vector<std::size_t> changed;
    // Collects every byte offset that differs between the register before and after the run.
    for (std::size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i]) changed.push_back(i);
    ASSERT_EQ(changed.size(), 1u);
    const std::size_t marks =
        Register::marksOffset(student::group(student), student::slot(student));
    ASSERT_GE(changed[0], marks);
    ASSERT_LT(changed[0], marks + Register::kMarksSize);
    const auto diff = static_cast<unsigned char>(after[changed[0]] ^ before[changed[0]]);
    // Both bits of a two-bit field (0x03, 0x0C, 0x30, 0xC0) or a single bit is what one field's
    // change can flip. The next line requires both bits, a change from 0 to 3.
    EXPECT_TRUE(diff == 0x03 || diff == 0x0C || diff == 0x30 || diff == 0xC0 || diff == 0x01 ||
                diff == 0x02 || diff == 0x04 || diff == 0x08 || diff == 0x10 || diff == 0x20 ||
                diff == 0x40 || diff == 0x80)
        << "bits changed outside one two-bit field";
    EXPECT_TRUE(diff == 0x03 || diff == 0x0C || diff == 0x30 || diff == 0xC0);
    EXPECT_EQ(Register::storedBitsInBlock(after.substr(marks, Register::kMarksSize), lesson), 3);
}

// Each form of a rating run sent several times at the same moment, run after run: each time
// exactly one is taken and the others refused as stale, the run goes on one step at a time, and the
// register holds the one mark in its one field.
TEST_F(RunTest, OneRunsFormsSentTogetherAreTakenOnce) {
    const std::string before = file("jurnal.txt");
    Statuses oneTaken;
    // The expected sorted statuses of four sends: exactly one 303 and three 409 refusals.
    oneTaken.fill(409);
    oneTaken[0] = 303;
    const int port = server->port();
    // Forty runs give the race many chances to let a second copy through.
    constexpr int kRuns = 40;
    for (int run = 0; run < kRuns; ++run) {
        Browser b = browser();
        ASSERT_EQ(b.post("/run/start", startForm("rating"))->status, 303);
        ASSERT_EQ(
            sendTogether(port, b,
                         {{"action", "group"}, {"group", std::to_string(student::group(student))}}),
            oneTaken);
        ASSERT_EQ(sendTogether(
                      port, b,
                      {{"action", "student"}, {"student", std::to_string(student::slot(student))}}),
                  oneTaken);
        ASSERT_EQ(sendTogether(port, b, {{"action", "wish"}, {"hard", "no"}}), oneTaken);
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(has(b.get("/run"), "Тест " + std::to_string(i + 1) + " из 3"));
            ASSERT_EQ(sendTogether(port, b, {{"action", "check"}, {"answer", rightAnswer(b)}}),
                      oneTaken);
            ASSERT_TRUE(has(b.get("/run"), "Ваш ответ верен! Тест зачтен"));
            ASSERT_EQ(sendTogether(port, b, {{"action", "next"}}), oneTaken);
        }
        ASSERT_TRUE(has(b.get("/run"), "Ваша оценка - 5"));
    }
    const std::string after = file("jurnal.txt");
    ASSERT_EQ(after.size(), before.size());
    const std::size_t marks =
        Register::marksOffset(student::group(student), student::slot(student));
    // Everything outside the student's marks block is unchanged after all forty runs.
    EXPECT_EQ(after.substr(0, marks), before.substr(0, marks));
    EXPECT_EQ(after.substr(marks + Register::kMarksSize),
              before.substr(marks + Register::kMarksSize));
    EXPECT_EQ(storedMark(root, student, lesson), 3);
}

TEST_F(RunTest, SelfTestWritesNothingAndShowsTheMark) {
    const std::string before = file("jurnal.txt");
    Browser b = browser();
    b.post("/run/start", startForm("self"));
    // A self-test skips the group and student choice and goes straight to the wish.
    EXPECT_TRUE(has(b.get("/run"), "<h1>Желаемая оценка</h1>"))
        << "a self-test asks for no student";
    b.act({{"action", "wish"}, {"hard", "no"}});
    for (int i = 0; i < 3; ++i) answer(b, "неверно");
    EXPECT_TRUE(has(b.get("/run"), "Ваша оценка - 2"));
    // Three wrong answers give 2, and the register is untouched.
    EXPECT_EQ(file("jurnal.txt"), before);
}

TEST_F(RunTest, NeitherAnswerNorHintIsInThePageBeforeItIsDue) {
    Browser b = browser();
    b.post("/run/start", startForm("self"));
    b.act({{"action", "wish"}, {"hard", "no"}});
    auto page = b.get("/run");
    EXPECT_TRUE(has(page, "Задание номер 1"));
    // The right answer and the hint text must not be hidden in the question page's HTML.
    for (const char* secret : {"Москва", "Подсказка номер"}) EXPECT_FALSE(has(page, secret));
    ASSERT_EQ(b.act({{"action", "hint"}, {"answer", "черновик"}})->status, 303);
    page = b.get("/run");
    EXPECT_TRUE(has(page, "<h2>ПОДСКАЗКА</h2>"));
    EXPECT_TRUE(has(page, "Подсказка номер 1"));
    EXPECT_TRUE(has(page, ">черновик</textarea>")) << "what was typed is kept";
    EXPECT_FALSE(has(page, "Москва"));
    // Once the hint is shown, its button is gone from the form.
    EXPECT_FALSE(has(page, "value=\"hint\"")) << "the hint is taken once";
    // The `false` leaves the run on the verdict page, as in the rating test, where `next` is then
    // sent by hand.
    answer(b, "Лондон", false);
    page = b.get("/run");
    EXPECT_TRUE(has(page, "Ваш ответ не верен! Тест не зачтен"));
    EXPECT_TRUE(has(page, "<h2>ПРАВИЛЬНЫЙ ОТВЕТ</h2>\n<pre class=\"text\">Москва\n</pre>"));
    // The next test shows nothing of its own answer again.
    b.act({{"action", "next"}});
    page = b.get("/run");
    EXPECT_FALSE(has(page, "Париж"));
    EXPECT_FALSE(has(page, "Подсказка номер 2"));
}

// The clock that counts is the server's: within the limit and the second of grace the answer is
// taken, after it the test is timed out, whatever the page sent.
TEST_F(RunTest, AnAnswerAfterTheLimitAndTheGraceIsATimeOut) {
    struct Case {
        std::chrono::milliseconds after;
        const char* verdict;
    };
    // The limit is 60 s (data-seconds 60) plus one second of grace: 61 000 ms is still taken, 61
    // 001 ms is a time-out.
    const Case cases[] = {
        {std::chrono::milliseconds(30'000), "Ваш ответ верен! Тест зачтен"},
        {std::chrono::milliseconds(60'900), "Ваш ответ верен! Тест зачтен"},
        {std::chrono::milliseconds(61'000), "Ваш ответ верен! Тест зачтен"},
        {std::chrono::milliseconds(61'001), "Ваше время истекло! Тест не зачтен"},
        {std::chrono::milliseconds(3'600'000), "Ваше время истекло! Тест не зачтен"},
    };
    for (const Case& c : cases) {
        Browser b = browser();
        b.post("/run/start", startForm("self"));
        b.act({{"action", "wish"}, {"hard", "no"}});
        const std::string token = b.token();
        // The fixture's test clock is moved on without any real waiting; the server reads only
        // this clock.
        clock.advance(c.after);
        const auto sent =
            b.postRaw("/run", "token=" + token + "&action=check&answer=" + kRightEncoded);
        EXPECT_EQ(sent->status, 303);
        const auto page = b.get("/run");
        EXPECT_TRUE(has(page, c.verdict)) << c.after.count();
        const bool late = std::string(c.verdict).find("истекло") != std::string::npos;
        // A time-out page shows the right answer and a taken answer does not.
        EXPECT_EQ(has(page, "<h2>ПРАВИЛЬНЫЙ ОТВЕТ</h2>"), late);
    }
}

TEST_F(RunTest, TimeLeftCountsOnTheServerAndScoresTheAnswer) {
    Browser b = browser();
    b.post("/run/start", startForm("self"));
    b.act({{"action", "wish"}, {"hard", "no"}});
    // 15.5 s after the draw, 44.5 s are left, shown as 45.
    clock.advance(std::chrono::milliseconds(15'500));
    EXPECT_TRUE(has(b.get("/run"), "data-seconds=\"45\""));
    // A reload after the limit shows the time-out without any answer sent.
    clock.advance(std::chrono::milliseconds(50'000));
    const auto page = b.get("/run");
    EXPECT_TRUE(has(page, "Ваше время истекло! Тест не зачтен"));
    EXPECT_FALSE(has(page, "data-seconds"));
}

TEST_F(RunTest, ReloadBackAndResendNeitherAnswerTwiceNorDrawAgain) {
    Browser b = browser();
    b.post("/run/start", startForm("self"));
    b.act({{"action", "wish"}, {"hard", "no"}});
    const std::string first = b.get("/run")->body;
    // A reload shows the same page, so the test is not drawn anew.
    EXPECT_EQ(b.get("/run")->body, first) << "a reload drew again";
    const std::string token = b.token();
    const std::string wrong = "token=" + token + "&action=check&answer=x";
    ASSERT_EQ(b.postRaw("/run", wrong)->status, 303);
    const std::string verdict = b.get("/run")->body;
    EXPECT_TRUE(verdict.find("Ваш ответ не верен") != std::string::npos);
    // The same form again, now with the right answer: refused, the verdict stays.
    const auto again =
        b.postRaw("/run", "token=" + token + "&action=check&answer=" + kRightEncoded);
    // The answered form's token is spent, so resending it with the right answer is refused and the
    // verdict stays.
    EXPECT_EQ(again->status, 409);
    EXPECT_EQ(b.get("/run")->body, verdict);
    // Going on twice with one form moves one test on.
    const std::string nextToken = b.token();
    ASSERT_EQ(b.postRaw("/run", "token=" + nextToken + "&action=next")->status, 303);
    EXPECT_EQ(b.postRaw("/run", "token=" + nextToken + "&action=next")->status, 409);
    EXPECT_TRUE(has(b.get("/run"), "Тест 2 из 3"));
    // The wish's form, sent again from the history, draws nothing new.
    EXPECT_EQ(b.postRaw("/run", "token=" + token + "&action=wish&hard=no")->status, 409);
    EXPECT_TRUE(has(b.get("/run"), "Тест 2 из 3"));
}

TEST_F(RunTest, AnAbandonedRatingTestWritesNoMark) {
    const std::string before = file("jurnal.txt");
    {
        // Left after two tests for another run.
        Browser b = browser();
        startRating(b);
        b.act({{"action", "wish"}, {"hard", "no"}});
        answer(b, rightAnswer(b));
        answer(b, rightAnswer(b));
        // Starting a self-test in the same browser drops the unfinished rating run without writing
        // a mark.
        ASSERT_EQ(b.post("/run/start", startForm("self"))->status, 303);
        EXPECT_TRUE(has(b.get("/run"), "Желаемая оценка"));
    }
    {
        // Left for an idle hour: the session is gone with its run.
        Browser b = browser();
        startRating(b);
        b.act({{"action", "wish"}, {"hard", "no"}});
        answer(b, rightAnswer(b));
        answer(b, rightAnswer(b));
        answer(b, rightAnswer(b), false);
        // 61 minutes idle after a checked but not moved-on third test: the run is gone and `next`
        // finds nothing.
        clock.advance(std::chrono::minutes(61));
        EXPECT_TRUE(has(b.get("/run"), "Тестирование не начато"));
        EXPECT_EQ(b.act({{"action", "next"}})->status, 404);
    }
    // Neither abandoned run wrote anything to the register.
    EXPECT_EQ(file("jurnal.txt"), before);
    EXPECT_EQ(server->sessions().size(), 1u) << "the idle session is still held";
}

TEST_F(RunTest, FewerThanThreeTestsOfTheWantedDifficultyIsADeficit) {
    Browser b = browser();
    b.post("/run/start", startForm("self"));
    // Asking for a 5 needs three hard tests that the fixture's lesson lacks, so a deficit page is
    // shown and no task is drawn.
    b.act({{"action", "wish"}, {"hard", "yes"}});
    const auto page = b.get("/run");
    EXPECT_TRUE(has(page, "<h1>Дефицит</h1>"));
    EXPECT_TRUE(has(page, "Отсутствует необходимое количество тестов по этому уроку"));
    EXPECT_FALSE(has(page, "Задание номер"));
}

// A group and a student whose names hold ё and Ё, in the register's code page 866, shown and
// chosen in the browser; the mark lands with that student and the report names him.
class YoNamesTest : public WebTest {
  protected:
    void build(app::KnowledgeBase& kb) override {
        const TextCodec& c = kb.codec();
        // The ё student is added after "Иванов", so her slot differs from slot 0 checked below.
        const int g = kb.journal().addGroup(c.fromUtf8("Ёжики"));
        kb.journal().addStudent(student::make(g), c.fromUtf8("Иванов"));
        const int s = kb.journal().addStudent(student::make(g), c.fromUtf8("Алёна Ёлкина"));
        yo = student::make(g, s);
    }
    StudentCode yo = kNoStudent;
};

TEST_F(YoNamesTest, NamesWithYoRoundTrip) {
    // The name field is read from the file at its offset: twelve bytes, one per character of
    // "Алёна Ёлкина" in code page 866.
    const std::string fileName =
        readBytes(root + "/jurnal.txt")
            .substr(Register::studentNameOffset(student::group(yo), student::slot(yo)), 12);
    EXPECT_EQ(fileName, cp::utf8ToCp866("Алёна Ёлкина"));
    Browser b = browser();
    b.post("/run/start", startForm("rating"));
    EXPECT_TRUE(has(b.get("/run"), ">Ёжики</button>"));
    b.act({{"action", "group"}, {"group", std::to_string(student::group(yo))}});
    EXPECT_TRUE(has(b.get("/run"),
                    "value=\"" + std::to_string(student::slot(yo)) + "\">Алёна Ёлкина</button>"));
    b.act({{"action", "student"}, {"student", std::to_string(student::slot(yo))}});
    b.act({{"action", "wish"}, {"hard", "no"}});
    for (int i = 0; i < 3; ++i) answer(b, rightAnswer(b));
    EXPECT_TRUE(has(b.get("/run"), "Ваша оценка - 5"));
    const std::string journal = file("jurnal.txt");
    EXPECT_EQ(Register::storedBitsInBlock(
                  journal.substr(Register::marksOffset(student::group(yo), student::slot(yo)),
                                 Register::kMarksSize),
                  lesson),
              3);
    // Slot 0 of the same group keeps 0 for the lesson, so the mark landed only with the chosen
    // student.
    EXPECT_EQ(
        Register::storedBitsInBlock(
            journal.substr(Register::marksOffset(student::group(yo), 0), Register::kMarksSize),
            lesson),
        0)
        << "the mark went to another student";

    const auto report =
        b.get("/report?" + lessonQuery() + "&g=" + std::to_string(student::group(yo)) +
              "&st=" + std::to_string(student::slot(yo)));
    EXPECT_TRUE(has(report, "Студент : Алёна Ёлкина"));
    EXPECT_TRUE(has(report, "<td>Урок</td><td>Линзы</td><td class=\"markcell\">5</td>"));
}

// The desktop edition's answer check: its code page 1251 folds ё to Ё, which the text edition's
// code page 866 keeps apart.
class AnswerFoldTest : public WebTest {
  protected:
    void build(app::KnowledgeBase& kb) override {
        const int l = kb.catalogue().addLesson(lesson & 0xFF0F, kb.codec().fromUtf8("Ёлки"));
        // Same code arithmetic as in PagesTest: the new lesson's index goes in bits 4–7 next to
        // the fixture's lesson.
        yoLesson = static_cast<CatalogueCode>((lesson & 0xFF0F) | (l << 4) | 0xF);
        const char* refs[] = {"Ёж", "ёлка Ёлка", "Щётка"};
        for (int i = 0; i < 3; ++i)
            addTest(kb, yoLesson,
                    {"Ё" + std::to_string(i), "Вопрос " + std::to_string(i), refs[i]});
    }
    CatalogueCode yoLesson = kNoCode;
};

TEST_F(AnswerFoldTest, YoIsFoldedAsTheDesktopEditionFoldsIt) {
    Browser b = browser();
    httplib::Params form = startForm("self");
    form.find("l")->second = std::to_string(code::lesson(yoLesson));
    ASSERT_EQ(b.post("/run/start", form)->status, 303);
    b.act({{"action", "wish"}, {"hard", "no"}});
    // Each typed answer differs from its reference only in the case of letters, ё and Ё among
    // them, and each is still judged right.
    const char* typed[] = {"ёж", "ЁЛКА ёлка", "щЁтка"};
    for (int i = 0; i < 3; ++i) {
        answer(b, typed[i], false);
        EXPECT_TRUE(has(b.get("/run"), "Ваш ответ верен! Тест зачтен")) << typed[i];
        b.act({{"action", "next"}});
    }
    EXPECT_TRUE(has(b.get("/run"), "Ваша оценка - 5"));
}

// A group of two, for the report of the whole group.
class ReportTest : public WebTest {
  protected:
    void build(app::KnowledgeBase& kb) override {
        // A second student in the fixture student's group, so the group report has two tables.
        kb.journal().addStudent(student::make(student::group(student)),
                                kb.codec().fromUtf8("Петров"));
    }
};

TEST_F(ReportTest, GroupThenStudentThenThePartOfTheBase) {
    Browser b = browser();
    const auto groups = b.get("/report?b=.");
    EXPECT_TRUE(has(groups, ">9А</a>"));
    const std::string g = std::to_string(student::group(student));
    const std::string s = std::to_string(student::slot(student));
    EXPECT_TRUE(has(b.get("/report?b=.&g=" + g), ">Иванов</a>"));

    // The whole base: the subject with its topic, each with the mark of a lesson never rated.
    const auto whole = b.get("/report?b=.&g=" + g + "&st=" + s);
    EXPECT_TRUE(has(whole, "<caption>Группа  : 9А        Студент : Иванов</caption>"));
    // A lesson never rated counts as 2, and the subject and topic rows of the whole-base report
    // show that mark.
    EXPECT_TRUE(has(
        whole,
        "<tr class=\"subject\"><td>Предмет</td><td>Физика</td><td class=\"markcell\">2</td></tr>"));
    EXPECT_TRUE(has(whole, "<td>Тема</td><td>Оптика</td><td class=\"markcell\">2</td>"));
    EXPECT_TRUE(has(whole, "<h2>Подробнее</h2>"));
    // One lesson: the subject and the topic only name its place.
    const auto one = b.get("/report?" + lessonQuery() + "&g=" + g + "&st=" + s);
    // For a single lesson the subject and topic rows keep empty mark cells; only the lesson row
    // has a mark.
    EXPECT_TRUE(has(one, "<td>Предмет</td><td>Физика</td><td class=\"markcell\"></td>"));
    EXPECT_TRUE(has(one, "<td>Тема</td><td>Оптика</td><td class=\"markcell\"></td>"));
    EXPECT_TRUE(has(one, "<td>Урок</td><td>Линзы</td><td class=\"markcell\">2</td>"));
}

TEST_F(ReportTest, TheWholeGroupOneTablePerStudent) {
    Browser b = browser();
    const std::string g = std::to_string(student::group(student));
    EXPECT_TRUE(has(b.get("/report?b=.&g=" + g),
                    "href=\"/report?b=.&amp;g=" + g + "&amp;all=1\">Вся группа</a>"));
    const auto page = b.get("/report?" + lessonQuery() + "&g=" + g + "&all=1");
    EXPECT_TRUE(has(page, "<caption>Группа  : 9А        Студент : Иванов</caption>"));
    EXPECT_TRUE(has(page, "<caption>Группа  : 9А        Студент : Петров</caption>"));
    // `all` must be 1 and must not come with a student; without a group it is refused too.
    for (const std::string bad : {"&all=2", "&all=1&st=0"})
        EXPECT_EQ(b.get("/report?b=.&g=" + g + bad)->status, 400) << bad;
    EXPECT_EQ(b.get("/report?b=.&all=1")->status, 400);
}

TEST_F(ReportTest, APartWithoutTestsIsRefusedAsTheEditionsDo) {
    {
        ProgramState state;
        RecordingNotices notices;
        RecordingRefresh refresh;
        // Built with the desktop edition, the empty lesson is added by another program, as in the
        // outside-change test.
        app::KnowledgeBase kb(app::Edition::Desktop, notices, refresh, state, klio::kb::systemEnv(),
                              rootDir());
        kb.catalogue().addLesson(lesson & 0xFF0F, kb.codec().fromUtf8("Пустой"));
    }
    Browser b = browser();
    const auto page = b.get("/report?b=.&s=0&t=0&l=1&g=" + std::to_string(student::group(student)) +
                            "&st=" + std::to_string(student::slot(student)));
    // The report of a lesson with no tests is refused with a message and shows no table.
    EXPECT_TRUE(has(page, "Ошибка в запросе оценки"));
    EXPECT_FALSE(has(page, "<table"));
}

TEST_F(RunTest, OneLogLinePerRequestAndNeverTheAnswer) {
    Browser b = browser();
    b.get("/");
    b.post("/run/start", startForm("self"));
    b.act({{"action", "wish"}, {"hard", "no"}});
    b.act({{"action", "check"}, {"answer", "СекретныйОтвет"}});
    // The server is stopped before its log is read, as `logged` in the limits test also does.
    stopServer();
    const std::string text = log->str();
    EXPECT_NE(text.find("klioweb: 127.0.0.1 GET / 200\n"), std::string::npos) << text;
    EXPECT_NE(text.find("POST /run/start 303\n"), std::string::npos) << text;
    // The typed answer appears neither as text nor in its percent-encoded form.
    EXPECT_EQ(text.find("СекретныйОтвет"), std::string::npos);
    EXPECT_EQ(text.find("%D0%A1"), std::string::npos);
    // The cookie value after '=' is the session id, which must not appear in the log.
    EXPECT_EQ(text.find(b.cookie().substr(b.cookie().find('=') + 1)), std::string::npos)
        << "the session id was logged";
}

TEST_F(RunTest, TheSessionCookieIsHttpOnlyAndStrict) {
    Browser b = browser();
    const auto started = b.post("/run/start", startForm("self"));
    const std::string cookie = started->get_header_value("Set-Cookie");
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
    // A start answers with a redirect to the run page.
    EXPECT_EQ(started->get_header_value("Location"), "/run");
    // A second run in the same browser keeps the session.
    EXPECT_FALSE(b.post("/run/start", startForm("self"))->has_header("Set-Cookie"));
}

}  // namespace
}  // namespace klio::web::test
