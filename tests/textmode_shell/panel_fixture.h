/*
 * Gives every panel test the same start: a temporary base folder, a Session opened there that
 * shares the fixture's state, notices and refresh, and a TPanelApp driven by a scripted headless
 * backend. startApp can rebuild the app during a test while the session and its data stay. The
 * helpers type into views, add items level by level, and read lines, list rows and the screen back
 * as UTF-8.
 */
#pragma once
// A control panel over the headless screen in a fresh temporary knowledge base. What the panel
// and the data layer report is recorded instead of shown; the work modes record their calls.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "tests/support/base_dir.h"
#include "tests/support/recorders.h"
#include "tests/support/screen_golden.h"
#include "tests/support/tempdir.h"
#include "textmode/shell/commands.h"
#include "textmode/shell/panel_app.h"
#include "tui/headless.h"

namespace klio::textmode::test {

// Panel and store text is CP866, and these two convert between it and the UTF-8 literals of the
// tests.
inline std::string cp(std::string_view utf8) {
    return cp::utf8ToCp866(utf8);
}
inline std::string utf8(std::string_view bytes) {
    return cp::cp866ToUtf8(bytes);
}

class PanelTest : public klio::testing::TempDirTest {
  protected:
    // Runs once per suite, pointing XDG_CONFIG_HOME at a new empty folder so that no user settings
    // are read.
    static void SetUpTestSuite() {
        // An empty settings folder: the built-in default password is in force.
        char pattern[] = "/tmp/klio-shell-cfg.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        configDir() = pattern;
        ::setenv("XDG_CONFIG_HOME", pattern, 1);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(configDir()); }
    // A function-local static keeps the folder's path between the two suite hooks.
    static std::string& configDir() {
        static std::string dir;
        return dir;
    }

    void SetUp() override {
        TempDirTest::SetUp();
        // The session writes to the fixture's notices, refresh and state, so tests read its
        // effects from those members.
        session = std::make_unique<Session>(app::Edition::Text, notices, refresh, state,
                                            kb::systemEnv(), klio::testing::openHere());
        catalogue = &session->catalogue();
        journal = &session->journal();
        // startApp needs the session, so it runs last.
        startApp();
    }

    void TearDown() override {
        // The app goes before the temporary folder, because destroying the panel can still write
        // store files there, as the compaction tests show.
        app.reset();
        TempDirTest::TearDown();
    }

    void startApp(std::vector<std::filesystem::path> helpFiles = {"help.txt"}) {
        // Drops any previous app first. h points into the backend, which is then moved into the
        // new app.
        app.reset();
        auto backend = std::make_unique<tui::HeadlessBackend>();
        h = backend.get();
        // Each runner only records its name; the last one serves both the self-test and the rating
        // mode, told apart by its flag.
        ModeRunners modes{
            [this](Session&) { calls.push_back("study"); },
            [this](Session&) { calls.push_back("lessonEditor"); },
            [this](Session&) { calls.push_back("testEditor"); },
            [this](Session&, bool rating) { calls.push_back(rating ? "rating" : "selfTest"); }};
        app = std::make_unique<TPanelApp>(
            std::move(backend),
            PanelSetup{*session, PasswordSetting::load(), modes, std::move(helpFiles)}, refresh);
    }

    TControlPanel& panel() { return app->panel(); }

    // Sends keys straight to a view, as the focused view would get them.
    static void typeInto(tui::TView& view, std::string_view utf8Text) {
        for (unsigned char c : cp(utf8Text)) {
            tui::TEvent e = tui::TEvent::key(tui::keyForChar(c));
            // The low byte of the key code is replaced by the raw byte, so CP866 letters arrive
            // unchanged.
            e.keyDown.keyCode = static_cast<std::uint16_t>((e.keyDown.keyCode & 0xFF00) | c);
            view.handleEvent(e);
        }
    }
    static void keyInto(tui::TView& view, std::uint16_t keyCode) {
        tui::TEvent e = tui::TEvent::key(keyCode);
        view.handleEvent(e);
    }

    void unlock() {
        // Types the password in force with an empty settings folder and submits it with Enter.
        typeInto(panel().passwordLine(), "529471");
        keyInto(panel().passwordLine(), tui::kbEnter);
        ASSERT_TRUE(panel().devLock().unlocked());
    }

    // Puts `name` into the level's line and adds it, as the teacher does.
    void add(Level level, std::string_view name) {
        panel().showList(level);
        panel().line(level).setData(cp(name));
        panel().addItem();
    }

    std::string lineText(Level level) { return utf8(panel().line(level).getData()); }
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (const auto& r : panel().list().list()) out.push_back(utf8(r));
        return out;
    }
    std::string screenText() {
        // Redraws first, so the backend's lines show the latest state.
        app->redraw();
        std::string all;
        for (const auto& l : h->lines()) all += l + "\n";
        return all;
    }

    // The whole screen, redrawn, against the golden file `name`.txt of this folder's golden/.
    ::testing::AssertionResult screenMatches(const std::string& name) {
        app->redraw();
        return klio::testing::matchesGolden(
            klio::testing::renderScreen(*h, klio::testing::ScreenLayers::CharactersAndAttributes),
            std::filesystem::path(KLIO_GOLDEN_DIR) / (name + ".txt"));
    }

    static std::string slurp(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        // Reads the whole file as bytes; a missing file gives an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    ProgramState state;
    klio::testing::RecordingNotices notices;
    PanelRefresh refresh;
    std::unique_ptr<Session> session;
    Catalogue* catalogue = nullptr;
    Register* journal = nullptr;
    std::vector<std::string> calls;
    // Points into the backend that app owns; each startApp sets it again.
    tui::HeadlessBackend* h = nullptr;
    std::unique_ptr<TPanelApp> app;
};

}  // namespace klio::textmode::test
