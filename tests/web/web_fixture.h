#pragma once
// A klioweb server in process on a free port, over a knowledge base made for the test in a
// temporary directory, with a clock the test moves and a draw that takes the candidates in slot
// order. A small browser: it keeps the session cookie and reads each page's form token.
// The current directory is never the base's: the server reaches its files through the
// directory it was started on, and the tests name them by their full path.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "app/knowledge_base.h"
#include "kb/env.h"
#include "tests/support/base_dir.h"
#include "tests/support/kb_content.h"
#include "tests/support/recorders.h"
#include "tests/support/sequence_random.h"
#include "tests/support/tempdir.h"
#include "web/server.h"
#include "web/sign_in_throttle.h"

namespace klio::web::test {

using namespace klio::testing;

class ManualClock final : public Clock {
  public:
    TimePoint now() const override { return start_ + std::chrono::milliseconds(passed_.load()); }
    void advance(std::chrono::milliseconds by) { passed_ += by.count(); }

  private:
    const TimePoint start_ = std::chrono::steady_clock::now();
    // Moved by the test while the server's workers read it.
    std::atomic<long long> passed_{0};
};

// One browser: its own cookie, so that two of them hold two sessions.
class Browser {
  public:
    explicit Browser(int port) : client_("127.0.0.1", port) {
        client_.set_connection_timeout(5);
        client_.set_read_timeout(10);
    }

    httplib::Result get(const std::string& path) {
        auto result = client_.Get(path.c_str(), headers());
        remember(result);
        return result;
    }
    httplib::Result post(const std::string& path, const httplib::Params& form) {
        auto result = client_.Post(path.c_str(), headers(), form);
        remember(result);
        return result;
    }
    httplib::Result postRaw(const std::string& path, const std::string& body) {
        auto result =
            client_.Post(path.c_str(), headers(), body, "application/x-www-form-urlencoded");
        remember(result);
        return result;
    }
    // The token of the run's page as it is now.
    std::string token() {
        const auto page = get("/run");
        std::smatch m;
        const std::string body = page ? page->body : std::string();
        if (!std::regex_search(body, m, std::regex("name=\"token\" value=\"([0-9a-f]+)\"")))
            return {};
        return m[1];
    }
    // Sends one form of the run's page with its current token.
    httplib::Result act(httplib::Params form) {
        form.emplace("token", token());
        return post("/run", form);
    }
    const std::string& cookie() const { return cookie_; }
    void forgetCookie() { cookie_.clear(); }

  private:
    httplib::Headers headers() const {
        if (cookie_.empty()) return {};
        return {{"Cookie", cookie_}};
    }
    void remember(const httplib::Result& result) {
        if (!result || !result->has_header("Set-Cookie")) return;
        const std::string header = result->get_header_value("Set-Cookie");
        cookie_ = header.substr(0, header.find(';'));
    }

    httplib::Client client_;
    std::string cookie_;
};

class WebTest : public ::testing::Test {
  protected:
    static constexpr std::uint16_t kTime = 60;

    void SetUp() override {
        root_.emplace();
        root = root_->path().string();
        {
            ProgramState state;
            RecordingNotices notices;
            RecordingRefresh refresh;
            app::KnowledgeBase kb(app::Edition::Desktop, notices, refresh, state,
                                  klio::kb::systemEnv(), rootDir());
            lesson = makeLesson(kb);
            student = makeStudent(kb);
            for (int i = 0; i < 3; ++i)
                addTest(kb, lesson,
                        {"T" + std::to_string(i + 1), "Задание номер " + std::to_string(i + 1),
                         answers[i], "Подсказка номер " + std::to_string(i + 1), kTime});
            build(kb);
        }
        log = std::make_shared<std::ostringstream>();
        ServerOptions options;
        options.root = root;
        options.port = 0;
        options.workers = 4;
        options.clock = &clock;
        options.random = &random;
        options.log = log.get();
        configure(options);
        server = std::make_unique<WebServer>(options, *env);
        std::string why;
        ASSERT_TRUE(server->bind(why)) << why;
        thread = std::thread([this] { server->run(); });
    }

    void TearDown() override {
        stopServer();
        server.reset();
        root_.reset();
    }
    // The server's log is read once it has stopped.
    void stopServer() {
        if (server) server->stop();
        if (thread.joinable()) thread.join();
    }

    // More content for one test, written before the server starts.
    virtual void build(app::KnowledgeBase&) {}
    // Other options for one group of tests.
    virtual void configure(ServerOptions&) {}
    // The file seam the server is given: the system's unless a test sets another in configure().
    klio::kb::Env* env = &klio::kb::systemEnv();

    Browser browser() { return Browser(server->port()); }
    // The base's directory, opened now.
    klio::kb::Directory rootDir() const {
        auto dir = klio::kb::Directory::open(root);
        if (!dir) ADD_FAILURE() << "cannot open " << root;
        return std::move(*dir);
    }
    std::string file(const std::string& name) const { return readBytes(root + "/" + name); }
    std::string lessonQuery() const {
        return "b=.&s=" + std::to_string(code::subject(lesson)) +
               "&t=" + std::to_string(code::topic(lesson)) +
               "&l=" + std::to_string(code::lesson(lesson));
    }
    httplib::Params startForm(const char* mode) const {
        return {{"b", "."},
                {"s", std::to_string(code::subject(lesson))},
                {"t", std::to_string(code::topic(lesson))},
                {"l", std::to_string(code::lesson(lesson))},
                {"mode", mode}};
    }
    // A rating run started and the fixture's student chosen, up to the wish.
    void startRating(Browser& b) {
        ASSERT_EQ(b.post("/run/start", startForm("rating"))->status, 303);
        ASSERT_EQ(b.act({{"action", "group"}, {"group", std::to_string(student::group(student))}})
                      ->status,
                  303);
        ASSERT_EQ(
            b.act({{"action", "student"}, {"student", std::to_string(student::slot(student))}})
                ->status,
            303);
    }
    // Answers the test on the page right, or with `typed`, then goes on.
    void answer(Browser& b, const std::string& typed, bool goOn = true) {
        ASSERT_EQ(b.act({{"action", "check"}, {"answer", typed}})->status, 303);
        if (goOn) {
            ASSERT_EQ(b.act({{"action", "next"}})->status, 303);
        }
    }
    std::string rightAnswer(Browser& b) {
        const std::string page = b.get("/run")->body;
        for (int i = 0; i < 3; ++i)
            if (page.find("Задание номер " + std::to_string(i + 1)) != std::string::npos)
                return answers[i];
        return {};
    }

    const std::string answers[3] = {"Москва", "Париж", "Берлин"};
    std::optional<ScopedTempDir> root_;
    std::string root;
    CatalogueCode lesson = kNoCode;
    StudentCode student = kNoStudent;
    ManualClock clock;
    SequenceRandom random{{0}};
    std::shared_ptr<std::ostringstream> log;
    std::unique_ptr<WebServer> server;
    std::thread thread;
};

}  // namespace klio::web::test
