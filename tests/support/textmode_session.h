#pragma once
// A kliodos session over the headless screen: a fresh temporary knowledge base and register,
// fresh program state, recorded notices and an application whose screen a test can read.

#include <memory>
#include <string>
#include <string_view>

#include "app/knowledge_base.h"
#include "common/codepage.h"
#include "tests/support/base_dir.h"
#include "tests/support/recorders.h"
#include "tests/support/tempdir.h"
#include "textmode/session.h"
#include "tui/headless.h"
#include "tui/tui.h"

namespace klio::testing {

inline std::string cp(std::string_view utf8) {
    return cp::utf8ToCp866(utf8);
}

class TextModeSessionTest : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        session = std::make_unique<app::KnowledgeBase>(app::Edition::Text, notices, refresh, state,
                                                       kb::systemEnv(), openHere());
        catalogue = &session->catalogue();
        journal = &session->journal();
        auto backend = std::make_unique<tui::HeadlessBackend>();
        h = backend.get();
        app = std::make_unique<tui::TApplication>(std::move(backend));
    }
    void TearDown() override {
        app.reset();
        session.reset();
        TempDirTest::TearDown();
    }

    std::uint16_t exec(tui::TView& view) { return app->desktop()->execView(view); }

    // The visible text of the screen, rows joined with line feeds.
    std::string screen() const {
        std::string all;
        for (const std::string& line : h->lines()) all += line + "\n";
        return all;
    }
    bool onScreen(std::string_view utf8) const { return screen().find(utf8) != std::string::npos; }

    RecordingNotices notices;
    NoRefresh refresh;
    ProgramState state;
    std::unique_ptr<app::KnowledgeBase> session;
    Catalogue* catalogue = nullptr;
    Register* journal = nullptr;
    tui::HeadlessBackend* h = nullptr;
    std::unique_ptr<tui::TApplication> app;
};

}  // namespace klio::testing
