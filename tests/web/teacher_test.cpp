// The teacher's side of klioweb: the sign-in and its session, wrong passwords slowed, and the
// group's marks as a table, a chart and a download.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/marks_table.h"
#include "common/codepage.h"
#include "kb/catalogue.h"
#include "register/register.h"
#include "tests/kb/unreadable_file.h"
#include "tests/kliokb/program_run.h"
#include "tests/web/web_fixture.h"
#include "web/teacher_pages.h"

namespace klio::web::test {
namespace {

// The password stored by teacherPassword() and typed by signIn() unless a test passes another; the
// throttle test checks it never reaches the log.
constexpr const char* kPassword = "135790";

// A setting with kPassword, hashed once for all the tests here.
const PasswordSetting& teacherPassword() {
    // The function-local static runs the lambda once, on first call, so the hashing is paid once
    // for the whole binary; the temporary directory is removed as the lambda returns, and the
    // setting is used after it is gone.
    static const PasswordSetting setting = [] {
        ScopedTempDir dir;
        const auto file = dir.path() / "password";
        // An empty result is expected; anything else fails whichever test first calls
        // teacherPassword(), though the setting is still loaded.
        EXPECT_EQ(PasswordSetting::store(file, kPassword), "");
        // The second path names a file never created in the temporary directory, so only the
        // setting just stored is found.
        return PasswordSetting::loadFrom(file, dir.path() / "no-system-setting", 0);
    }();
    return setting;
}

// Whether `text` is well-formed XML as far as the chart needs: one root, every tag closed in
// order, attribute values quoted, only the predefined or numeric entities.
bool wellFormedXml(const std::string& text, std::string& why) {
    // Names of the elements opened and not yet closed, innermost last; each closing tag must match
    // the back.
    std::vector<std::string> open;
    bool rootSeen = false;
    std::size_t i = 0;
    // Checks the entity whose '&' is at `at`: its name runs to the next ';' and must be one of the
    // five predefined names, or '#' and at least one digit. Example: "&#38;" gives "#38" and
    // passes, while "&#x26;" fails on 'x' and "&nbsp;" is not known.
    const auto entityAt = [&](std::size_t at) {
        const std::size_t end = text.find(';', at);
        if (end == std::string::npos) return false;
        const std::string name = text.substr(at + 1, end - at - 1);
        static const std::vector<std::string> known = {"amp", "lt", "gt", "quot", "apos"};
        if (std::find(known.begin(), known.end(), name) != known.end()) return true;
        return name.size() > 1 && name[0] == '#' &&
               name.find_first_not_of("0123456789", 1) == std::string::npos;
    };
    while (i < text.size()) {
        if (text[i] == '&') {
            if (!entityAt(i)) return why = "bad entity at " + std::to_string(i), false;
            // Only the '&' is stepped over; the entity's name and ';' are then read as plain
            // characters, which cannot end a tag or start another entity.
            ++i;
            continue;
        }
        if (text[i] != '<') {
            // Any non-space character while no element is open lies before the root or after it
            // has closed.
            if (open.empty() && !std::isspace(static_cast<unsigned char>(text[i])))
                return why = "text outside the root at " + std::to_string(i), false;
            ++i;
            continue;
        }
        if (text.compare(i, 2, "<?") == 0) {
            const std::size_t end = text.find("?>", i);
            // A declaration is accepted only at offset 0; any later "<?" is refused.
            if (end == std::string::npos || i != 0) return why = "bad declaration", false;
            i = end + 2;
            continue;
        }
        const std::size_t end = text.find('>', i);
        if (end == std::string::npos) return why = "unclosed tag", false;
        std::string tag = text.substr(i + 1, end - i - 1);
        i = end + 1;
        // A closing tag must name exactly the innermost open element: "<svg><g></svg>" fails here
        // because the back of `open` is "g".
        if (tag.starts_with("/")) {
            if (open.empty() || open.back() != tag.substr(1))
                return why = "mismatched </" + tag.substr(1) + ">", false;
            open.pop_back();
            continue;
        }
        // A trailing '/' marks an empty element: it is dropped before the name and attributes are
        // read, and the element is never pushed on `open`.
        const bool empty = tag.ends_with("/");
        if (empty) tag.pop_back();
        // The name ends at the first space or newline.
        const std::string name = tag.substr(0, tag.find_first_of(" \n"));
        // Attributes: name="value" pairs, values without '<' and with good entities.
        std::size_t at = name.size();
        // Each pass skips whitespace, then needs name="value" with '"' right after '='; the value
        // ends at the next '"'. Example: for "svg a=1" the '=' is at 5 and tag[6] is '1', so it is
        // refused as unquoted.
        while (at < tag.size()) {
            if (std::isspace(static_cast<unsigned char>(tag[at]))) {
                ++at;
                continue;
            }
            const std::size_t eq = tag.find('=', at);
            if (eq == std::string::npos || eq + 1 >= tag.size() || tag[eq + 1] != '"')
                return why = "unquoted attribute in <" + name + ">", false;
            const std::size_t close = tag.find('"', eq + 2);
            if (close == std::string::npos) return why = "open attribute value", false;
            const std::string value = tag.substr(eq + 2, close - eq - 2);
            if (value.find('<') != std::string::npos) return why = "< in a value", false;
            at = close + 1;
        }
        // An element started while none is open is a root, an empty one like "<svg/>" included; a
        // second one, as in "<svg></svg><svg></svg>", is refused.
        if (open.empty()) {
            if (rootSeen) return why = "a second root <" + name + ">", false;
            rootSeen = true;
        }
        if (!empty) open.push_back(name);
    }
    // Every element must be closed at the end, and some root must have been seen, so an empty or
    // whitespace-only text fails.
    if (!open.empty()) return why = "<" + open.back() + "> never closed", false;
    // The comma expression sets `why` and yields false only when no root was seen.
    return rootSeen || (why = "no root", false);
}

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    // The search restarts one past each match, so overlapping matches count: "aa" occurs twice in
    // "aaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// Every server in these tests checks sign-ins against the one hashed setting; subclasses override
// configure() to change the password source, the file seam or the base's root.
class TeacherTest : public WebTest {
  protected:
    void configure(ServerOptions& options) override {
        // The lambda captures this and returns the member by value whenever the server asks, so
        // subclasses that keep TeacherTest::configure() share the same setting.
        options.password = [this] { return setting; };
    }
    // Signs `b` in; the answer to the sign-in.
    httplib::Result signIn(Browser& b, const std::string& password = kPassword) {
        return b.post("/teacher/signin", {{"password", password}});
    }
    // The group number comes from the fixture's student, so the group pages always show the one
    // row the fixture made.
    std::string groupQuery() const { return "b=.&g=" + std::to_string(student::group(student)); }
    // The HTML table, SVG chart and CSV download, walked by every access test.
    std::vector<std::string> teacherPages() const {
        return {"/teacher/group?" + groupQuery(), "/teacher/chart.svg?" + groupQuery(),
                "/teacher/marks.csv?" + groupQuery()};
    }

    PasswordSetting setting = teacherPassword();
};

TEST_F(TeacherTest, SignInOpensTheGroupsMarksAndSigningOutEndsIt) {
    Browser b = browser();
    EXPECT_NE(b.get("/")->body.find("href=\"/teacher\">Учителю</a>"), std::string::npos);
    EXPECT_NE(b.get("/teacher")->body.find("type=\"password\""), std::string::npos);

    const auto in = signIn(b);
    ASSERT_EQ(in->status, 303);
    EXPECT_EQ(in->get_header_value("Location"), "/teacher");
    const std::string cookie = in->get_header_value("Set-Cookie");
    // The cookie is limited to /teacher paths, hidden from scripts and withheld from cross-site
    // requests.
    for (const char* attribute : {"; Path=/teacher", "; HttpOnly", "; SameSite=Strict"})
        EXPECT_NE(cookie.find(attribute), std::string::npos) << cookie;
    EXPECT_EQ(cookie.find("Secure"), std::string::npos) << "plain HTTP: " << cookie;

    const std::string home = b.get("/teacher")->body;
    // In the HTML link '&' is written as "&amp;"; substr(4) drops "b=.&" from groupQuery() so the
    // expected text can rebuild the query with the escaped separator.
    EXPECT_NE(home.find("/teacher/group?b=.&amp;" + groupQuery().substr(4)), std::string::npos)
        << home;
    for (const std::string& page : teacherPages()) EXPECT_EQ(b.get(page)->status, 200) << page;

    // Saved now because the Browser replaces its cookie with the cleared one the sign-out sends.
    const std::string signedInCookie = b.cookie();
    const auto out = b.post("/teacher/signout", {});
    ASSERT_EQ(out->status, 303);
    EXPECT_NE(out->get_header_value("Set-Cookie").find("Max-Age=0"), std::string::npos);
    // The old cookie, kept by a browser that ignored the sign-out, opens nothing any more.
    httplib::Client client("127.0.0.1", server->port());
    for (const std::string& page : teacherPages())
        EXPECT_EQ(client.Get(page.c_str(), {{"Cookie", signedInCookie}})->status, 403) << page;
}

TEST_F(TeacherTest, TeacherPagesRefuseWithoutASessionAndWithAForgedOrExpiredOne) {
    Browser teacher = browser();
    ASSERT_EQ(signIn(teacher)->status, 303);
    // A student's session is no teacher's.
    Browser pupil = browser();
    ASSERT_EQ(pupil.post("/run/start", startForm("self"))->status, 303);
    // The student's session id is the cookie value after '='; below it is sent under the teacher
    // cookie's name, so the two kinds of session must be told apart.
    const std::string studentId = pupil.cookie().substr(pupil.cookie().find('=') + 1);

    const std::string teacherCookie = teacher.cookie();
    struct Case {
        const char* what;
        std::string cookie;
    };
    const Case cases[] = {
        {"none", ""},
        {"forged", std::string(WebServer::kTeacherCookie) + "=" + std::string(64, 'a')},
        {"malformed", std::string(WebServer::kTeacherCookie) + "=../../etc/passwd"},
        {"a student's id", std::string(WebServer::kTeacherCookie) + "=" + studentId},
    };
    httplib::Client client("127.0.0.1", server->port());
    for (const Case& c : cases) {
        for (const std::string& page : teacherPages()) {
            httplib::Headers headers;
            if (!c.cookie.empty()) headers.emplace("Cookie", c.cookie);
            const auto res = client.Get(page.c_str(), headers);
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, 403) << c.what << " " << page;
            // Besides the status, no refused page may leak the fixture student's name.
            EXPECT_EQ(res->body.find("Иванов"), std::string::npos) << c.what << " " << page;
        }
    }
    // Idle for just under the hour it holds; then for more.
    clock.advance(std::chrono::minutes(59));
    EXPECT_EQ(client.Get(teacherPages()[0].c_str(), {{"Cookie", teacherCookie}})->status, 200);
    // After 61 more minutes the session is past its hour whether or not the request at minute 59
    // renewed it.
    clock.advance(std::chrono::minutes(61));
    for (const std::string& page : teacherPages())
        EXPECT_EQ(client.Get(page.c_str(), {{"Cookie", teacherCookie}})->status, 403) << page;
    // Students' pages stay open to all.
    EXPECT_EQ(client.Get("/report?b=.")->status, 200);
}

TEST_F(TeacherTest, WrongPasswordsAreSlowedPerAddressAndLoggedWithoutThePassword) {
    Browser b = browser();
    // Each of the kFreeTries wrong passwords gets 401; the typed values 246800, 246801 and so on
    // are later checked to be absent from the log.
    for (int i = 0; i < SignInThrottle::kFreeTries; ++i) {
        const auto res = signIn(b, "24680" + std::to_string(i));
        EXPECT_EQ(res->status, 401) << i;
        EXPECT_NE(res->body.find("Неверный пароль."), std::string::npos);
    }
    // Even the right password waits now, and is not checked at all.
    const auto held = signIn(b);
    EXPECT_EQ(held->status, 429);
    EXPECT_FALSE(held->get_header_value("Retry-After").empty());
    EXPECT_EQ(b.get("/teacher/group?" + groupQuery())->status, 403);

    // Held attempts do not restart the pause: the try at kPause minus 100 ms is refused, yet 200
    // ms later, kPause plus 100 ms after the last free try, one try is let through.
    clock.advance(SignInThrottle::kPause - std::chrono::milliseconds(100));
    EXPECT_EQ(signIn(b, "000000")->status, 429);
    clock.advance(std::chrono::milliseconds(200));
    EXPECT_EQ(signIn(b, "000000")->status, 401);  // one try let through, and wrong
    // That wrong try starts a new pause at once, so even the right password is held again.
    EXPECT_EQ(signIn(b)->status, 429);
    clock.advance(SignInThrottle::kPause);
    EXPECT_EQ(signIn(b)->status, 303);
    EXPECT_EQ(b.get("/teacher/group?" + groupQuery())->status, 200);

    // Stopping joins the server thread, so every log line is written before the text is taken.
    stopServer();
    const std::string text = log->str();
    // The log names the address and the run of failures, but none of the typed passwords, right or
    // wrong.
    EXPECT_NE(text.find("127.0.0.1 неверный пароль учителя (5 подряд)"), std::string::npos) << text;
    EXPECT_NE(text.find("127.0.0.1 учитель вошёл"), std::string::npos) << text;
    for (const char* typed : {"246800", "246804", "000000", kPassword})
        EXPECT_EQ(text.find(typed), std::string::npos) << typed;
}

// The password everyone knows from the manual opens nothing over the network.
class DefaultPasswordTest : public TeacherTest {
  protected:
    void configure(ServerOptions& options) override {
        // Neither path holds a setting, so the server is left with its built-in default password.
        options.password = [] {
            return PasswordSetting::loadFrom("/nonexistent/klio-user", "/nonexistent/klio", 0);
        };
    }
};

TEST_F(DefaultPasswordTest, TheBuiltInDefaultIsRefused) {
    Browser b = browser();
    const auto res = signIn(b, "529471");
    // The default never signs anyone in: 503 with a hint to set a password, and no session cookie.
    EXPECT_EQ(res->status, 503);
    EXPECT_NE(res->body.find("kliodos --set-password"), std::string::npos);
    EXPECT_FALSE(res->has_header("Set-Cookie"));
}

TEST_F(TeacherTest, GroupPageShowsMarksMeansAndBadRequestsAreRefused) {
    Browser pupil = browser();
    startRating(pupil);
    ASSERT_EQ(pupil.act({{"action", "wish"}, {"hard", "no"}})->status, 303);
    for (int i = 0; i < 3; ++i) answer(pupil, rightAnswer(pupil));
    Browser b = browser();
    ASSERT_EQ(signIn(b)->status, 303);
    const std::string page = b.get("/teacher/group?" + groupQuery())->body;
    // Marks and means are printed with a decimal comma; three right answers in the rating run give
    // this row 5 and mean 5,0.
    EXPECT_NE(page.find("<th scope=\"row\">Иванов</th><td>5</td><td class=\"mean\">5,0</td>"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("<th scope=\"row\">Средний балл</th><td class=\"mean\">5,0</td>"),
              std::string::npos)
        << page;

    // Refused queries: no group, a group that is not a number, a group number far past the others,
    // an unknown base, and a group given twice.
    for (const char* query : {"b=.", "b=.&g=x", "b=.&g=99", "b=nowhere&g=0", "b=.&g=0&g=1"}) {
        const auto res = b.get(std::string("/teacher/marks.csv?") + query);
        EXPECT_GE(res->status, 400) << query;
        // rfind with start 0 returns 0 only when the Content-Type begins with text/html, so errors
        // come as HTML pages, never as CSV.
        EXPECT_EQ(res->get_header_value("Content-Type").rfind("text/html", 0), 0u) << query;
    }
    EXPECT_EQ(b.get("/teacher/group?b=.&g=5")->status, 404);  // an empty slot
}

// The server reads its bases through the file seam it is given: a register that cannot be read
// (a bad sector) is refused as unavailable rather than shown as a group without marks.
class UnreadableRegisterTest : public TeacherTest {
  protected:
    void configure(ServerOptions& options) override {
        TeacherTest::configure(options);
        // WebTest::SetUp reads `env` right after configure(), when it builds the server, so the
        // swap takes effect for the whole test.
        env = &unreadable;
    }
    // Set to fail reads of jurnal.txt with EIO.
    klio::testing::UnreadableFile unreadable{"jurnal.txt", EIO,
                                             klio::testing::UnreadableFile::FailOn::Read};
};

TEST_F(UnreadableRegisterTest, AGroupPageSaysTheBaseCannotBeRead) {
    Browser b = browser();
    ASSERT_EQ(signIn(b)->status, 303);
    for (const std::string& page : teacherPages()) {
        const auto res = b.get(page);
        // Each group page answers 503 with the unavailable message, so a read error is never shown
        // as an empty group.
        EXPECT_EQ(res->status, 503) << page;
        EXPECT_NE(res->body.find("База знаний недоступна"), std::string::npos) << page;
    }
}

// On a copy of the demo base: the download is what kliokb prints, the chart well-formed.
class DemoTeacherTest : public TeacherTest {
  protected:
    void configure(ServerOptions& options) override {
        TeacherTest::configure(options);
        // The demo base is copied into a fresh directory, so the server and kliokb read the same
        // files while the source copy stays untouched.
        std::filesystem::copy(KLIO_DEMO_DIR, demo.path(), std::filesystem::copy_options::recursive);
        options.root = demo.path().string();
    }
    app::MarksTable table() const {
        // Built from the copied catalogue and register, the same files the server reads, to give
        // the expected groups, columns and students.
        return app::buildMarksTable(CatalogueImage(readBytes(demo.path() / "predmets.txt")),
                                    RegisterImage(readBytes(demo.path() / "jurnal.txt")));
    }
    ScopedTempDir demo;
};

TEST_F(DemoTeacherTest, CsvIsByteForByteWhatKliokbPrints) {
    Browser b = browser();
    ASSERT_EQ(signIn(b)->status, 303);
    const app::MarksTable all = table();
    ASSERT_FALSE(all.groups.empty());
    for (const app::MarksGroup& group : all.groups) {
        // Group names are read in CP866 and converted to UTF-8 for the kliokb command line.
        const std::string name = cp::cp866ToUtf8(group.name);
        const ProgramRun kliokb =
            runKliokb({"marks", demo.path().string(), "--group", name, "--csv"}, ".");
        ASSERT_EQ(kliokb.status, 0) << kliokb.err;
        // The web page addresses the group by its slot number, kliokb by its name; both must give
        // the same bytes.
        const auto res = b.get("/teacher/marks.csv?b=.&g=" + std::to_string(group.slot));
        ASSERT_EQ(res->status, 200) << name;
        EXPECT_EQ(res->body, kliokb.out) << name;
        // The body starts with the UTF-8 byte order mark EF BB BF, which kliokb's output must also
        // carry for the equality above to hold.
        EXPECT_EQ(res->body.rfind("\xEF\xBB\xBF", 0), 0u);
        EXPECT_EQ(res->get_header_value("Content-Type"), "text/csv; charset=utf-8; header=present");
        EXPECT_EQ(res->get_header_value("Content-Disposition").rfind("attachment;", 0), 0u);
    }
}

TEST_F(DemoTeacherTest, ChartIsWellFormedSvgWithOneBarGroupPerLesson) {
    Browser b = browser();
    ASSERT_EQ(signIn(b)->status, 303);
    const app::MarksTable all = table();
    ASSERT_FALSE(all.columns.empty());
    for (const app::MarksGroup& group : all.groups) {
        const auto res = b.get("/teacher/chart.svg?b=.&g=" + std::to_string(group.slot));
        ASSERT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Type"), "image/svg+xml; charset=utf-8");
        std::string why;
        EXPECT_TRUE(wellFormedXml(res->body, why)) << why << "\n" << res->body;
        // One lesson group per column of the whole table and one student group per student of this
        // group.
        EXPECT_EQ(occurrences(res->body, "<g class=\"lesson\">"), all.columns.size());
        EXPECT_EQ(occurrences(res->body, "<g class=\"student\">"), group.students.size());
        EXPECT_EQ(res->body.find("<script"), std::string::npos);
    }
}

// Names are the teachers' free text: markup and control characters stay text.
TEST(MarksChart, NamesWithMarkupOrControlCharactersKeepTheSvgWellFormed) {
    app::MarksTable table;
    app::MarksColumn column;
    column.label = "1.1.1";
    // The path mixes markup, an ampersand, a control character and both quote kinds; each must be
    // escaped or dropped in the SVG.
    column.path = "<b>&\x01\"'";
    table.columns = {column, column};
    app::MarksGroup group{
        0, "9\x07<", {{"\x1f</svg>", {5, app::MarksTable::kNoMark}}, {"B", {2, 3}}}};
    const std::string svg = marksChartSvg(table, group);
    std::string why;
    EXPECT_TRUE(wellFormedXml(svg, why)) << why << "\n" << svg;
    EXPECT_EQ(occurrences(svg, "<g class=\"lesson\">"), 2u);
    EXPECT_EQ(occurrences(svg, "<g class=\"student\">"), 2u);
    // XML allows no control character but tab and line ends, not even as a reference.
    for (const char c : svg) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20);
}

TEST(WellFormedXml, CatchesWhatABrowserWouldRefuse) {
    std::string why;
    EXPECT_TRUE(
        wellFormedXml("<?xml version=\"1.0\"?>\n<svg a=\"1\"><g><r/></g>&amp;</svg>\n", why))
        << why;
    // Each bad text trips one rule: a mismatched close, an unquoted attribute, an unknown entity,
    // two roots, an unclosed root, text before the root.
    for (const char* bad : {"<svg><g></svg>", "<svg a=1></svg>", "<svg>&nbsp;</svg>",
                            "<svg></svg><svg></svg>", "<svg>", "text<svg/>"})
        EXPECT_FALSE(wellFormedXml(bad, why)) << bad;
}

}  // namespace
}  // namespace klio::web::test

namespace klio::web::test {
namespace {

TEST_F(WebTest, ARequestWithTooManyHeaderLinesIsRefusedAndServesNothing) {
    httplib::Client client("127.0.0.1", server->port());
    httplib::Headers many;
    // The loop runs kMaxHeaders + 1 times, so the filler headers alone pass the limit before
    // httplib adds its own.
    for (std::size_t i = 0; i <= WebServer::kMaxHeaders; ++i)
        many.emplace("X-Filler-" + std::to_string(i), "1");
    const auto res = client.Get("/", many);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 431);
    EXPECT_EQ(res->body.find("Базы знаний</h1>"), std::string::npos);
    // The same client still gets the home page, so the refusal left the server serving.
    EXPECT_EQ(client.Get("/")->status, 200);
}

}  // namespace
}  // namespace klio::web::test
