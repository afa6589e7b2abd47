#pragma once
// The terminal backend over ncursesw: UTF-8 on the wire, 866 cells in memory.

#include <memory>
#include <string>

#include "tui/screen.h"

namespace klio::tui {

class TerminalBackend : public Backend {
  public:
    // Takes over the terminal; nothing (and a reason in `error`) when there is none.
    static std::unique_ptr<TerminalBackend> open(std::string& error);
    ~TerminalBackend() override;  // restores the terminal

    TPoint size() const override;
    std::uint64_t now() override;
    std::optional<TEvent> poll(std::uint64_t deadline) override;
    bool closed() const override;
    void flush(const ScreenBuffer& screen, std::optional<TPoint> cursor,
               bool insertCursor) override;
    bool usable() const override;

    // The termination signal that ended the run (SIGINT, SIGTERM, SIGHUP), or 0. A
    // terminal that went away without a signal (end of file or EIO on its input) counts as
    // SIGHUP. A program raises it again after its cleanup so that its exit status tells the
    // truth.
    static int caughtSignal();

  private:
    TerminalBackend();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Restores the terminal if a backend holds it (safe to call at any time, e.g. before abort).
void restoreTerminal();

}  // namespace klio::tui
