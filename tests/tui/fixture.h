#pragma once
// A fresh application over the headless backend for each test.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/codepage.h"
#include "tui/headless.h"
#include "tui/tui.h"

namespace klio::tui::test {

inline std::string cp(std::string_view utf8) {
    return klio::cp::utf8ToCp866(utf8);
}

class TuiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto backend = std::make_unique<HeadlessBackend>();
        h = backend.get();
        app = std::make_unique<TApplication>(std::move(backend));
    }
    void TearDown() override { app.reset(); }

    // Runs `view` modally on the desktop with the script queued so far.
    std::uint16_t exec(TView& view) { return app->desktop()->execView(view); }

    HeadlessBackend* h = nullptr;
    std::unique_ptr<TApplication> app;
};

// Counts the commands a dialog receives, without ending it.
struct CommandLog : TView {
    explicit CommandLog() : TView(TRect(0, 0, 0, 0)) { options |= ofPostProcess; }
    void handleEvent(TEvent& e) override {
        if (e.what == evCommand) last = e.message.command;
        if (e.what == evBroadcast && e.message.command == cmTimerTick) ++ticks;
        if (e.what == evBroadcast && e.message.command == cmListItemSelected) ++selected;
    }
    std::uint16_t last = 0;
    int ticks = 0;
    int selected = 0;
};

}  // namespace klio::tui::test
