// Tab and Shift-Tab on kliodos's control panel, in process: how many views an update draws
// again for one key, beside how many a full repaint draws (what every update drew before views
// were invalidated one by one). bench/terminal_bench.py gives the writes and bytes of the same
// keys in a real terminal.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "common/notices.h"
#include "common/password.h"
#include "common/state.h"
#include "kb/directory.h"
#include "kb/env.h"
#include "textmode/shell/panel_app.h"
#include "textmode/shell/panel_notices.h"
#include "tui/headless.h"

namespace {

using namespace klio;

void BM_TabOnThePanel(benchmark::State& state) {
    char pattern[] = "/tmp/klio-panel-bench.XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::filesystem::path base(pattern);
    {
        auto dir = kb::Directory::open(base.string());
        if (!dir) {
            state.SkipWithError("the temporary directory does not open");
            return;
        }
        ProgramState programState;
        SilentNotices notices;
        textmode::PanelRefresh refresh;
        textmode::Session session(app::Edition::Text, notices, refresh, programState,
                                  kb::systemEnv(), std::move(*dir));
        textmode::ModeRunners modes{[](textmode::Session&) {}, [](textmode::Session&) {},
                                    [](textmode::Session&) {}, [](textmode::Session&, bool) {}};
        textmode::TPanelApp app(std::make_unique<tui::HeadlessBackend>(),
                                textmode::PanelSetup{session, PasswordSetting::load(), modes, {}},
                                refresh);
        app.redraw();
        const std::uint64_t fullStart = app.viewsPainted();
        app.drawView();
        app.redraw();
        const std::uint64_t allViews = app.viewsPainted() - fullStart;
        std::uint64_t keys = 0;
        const std::uint64_t before = app.viewsPainted();
        for ([[maybe_unused]] auto _ : state) {
            tui::TEvent e = tui::TEvent::key(keys % 2 == 0 ? std::uint16_t{tui::kbTab}
                                                           : std::uint16_t{tui::kbShiftTab});
            app.handleEvent(e);
            app.redraw();
            ++keys;
        }
        state.counters["views_repainted_per_key"] = benchmark::Counter(
            static_cast<double>(app.viewsPainted() - before) / static_cast<double>(keys));
        state.counters["views_in_a_full_repaint"] =
            benchmark::Counter(static_cast<double>(allViews));
    }
    std::filesystem::remove_all(base);
}
BENCHMARK(BM_TabOnThePanel);

}  // namespace
