// One key on a full 80x25 dialog screen: handling it and writing the screen update.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "tui/tui.h"

namespace {

using namespace klio::tui;

// A backend that counts the cells a flush would write, keeping its own copy of the screen.
class CountingBackend : public Backend {
  public:
    TPoint size() const override { return {80, 25}; }
    std::uint64_t now() override { return 0; }
    std::optional<TEvent> poll(std::uint64_t) override { return std::nullopt; }
    bool closed() const override { return false; }
    void flush(const ScreenBuffer& screen, std::optional<TPoint>, bool) override {
        if (front_.width() != screen.width()) front_.resize(screen.width(), screen.height());
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                if (!(front_.at(x, y) == screen.at(x, y))) {
                    front_.at(x, y) = screen.at(x, y);
                    ++written;
                }
    }
    std::size_t written = 0;

  private:
    ScreenBuffer front_{80, 25};
};

// `tab`: the keys are Tab and Shift-Tab in turn (the focus moves); otherwise letters typed into
// one input line.
void keysOnFullDialog(benchmark::State& state, bool tab) {
    auto backend = std::make_unique<CountingBackend>();
    CountingBackend* counter = backend.get();
    TApplication app(std::move(backend));
    auto* dialog = app.desktop()->insert(std::make_unique<TDialog>(TRect(0, 0, 80, 23), "Bench"));
    auto* line = dialog->insert(std::make_unique<TInputLine>(TRect(13, 12, 62, 13), 120));
    for (int i = 0; i < 5; ++i)
        dialog->insert(std::make_unique<TInputLine>(TRect(13, 14 + i, 62, 15 + i), 120));
    auto* bar = dialog->insert(std::make_unique<TScrollBar>(TRect(77, 4, 78, 11)));
    auto* list = dialog->insert(std::make_unique<TListBox>(TRect(2, 4, 77, 11), 1, bar));
    std::vector<std::string> rows;
    for (int i = 0; i < 15; ++i) rows.push_back("Row " + std::to_string(i));
    list->newList(rows);
    for (int i = 0; i < 12; ++i)
        dialog->insert(std::make_unique<TButton>(
            TRect(2 + (i % 6) * 12, 19 + (i / 6) * 2, 13 + (i % 6) * 12, 21 + (i / 6) * 2),
            "~B~utton", static_cast<std::uint16_t>(300 + i), TButton::bfNormal));
    line->focus();
    app.redraw();
    // A full repaint draws every view: the figure an update had before views were invalidated.
    const std::uint64_t fullStart = app.viewsPainted();
    app.drawView();
    app.redraw();
    const std::uint64_t allViews = app.viewsPainted() - fullStart;
    std::size_t keys = 0;
    const std::size_t before = counter->written;
    const std::uint64_t paintsBefore = app.viewsPainted();
    for ([[maybe_unused]] auto _ : state) {
        // Typing fills the line; Home empties the view of the change so each key changes cells.
        TEvent e =
            tab ? TEvent::key(keys % 2 == 0 ? std::uint16_t{kbTab} : std::uint16_t{kbShiftTab})
                : TEvent::key(keys % 40 == 39
                                  ? std::uint16_t{kbHome}
                                  : keyForChar(static_cast<std::uint8_t>('a' + keys % 26)));
        if (line->getData().size() >= 100) line->setData("");
        app.handleEvent(e);
        app.redraw();
        ++keys;
    }
    state.counters["cells_per_key"] = benchmark::Counter(
        static_cast<double>(counter->written - before) / static_cast<double>(keys));
    state.counters["views_repainted_per_key"] = benchmark::Counter(
        static_cast<double>(app.viewsPainted() - paintsBefore) / static_cast<double>(keys));
    state.counters["views_in_a_full_repaint"] = benchmark::Counter(static_cast<double>(allViews));
}
void BM_KeyOnFullDialog(benchmark::State& state) {
    keysOnFullDialog(state, false);
}
BENCHMARK(BM_KeyOnFullDialog);

void BM_TabOnFullDialog(benchmark::State& state) {
    keysOnFullDialog(state, true);
}
BENCHMARK(BM_TabOnFullDialog);

}  // namespace
