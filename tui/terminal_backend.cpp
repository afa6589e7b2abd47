#include "tui/terminal_backend.h"

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "common/codepage.h"
#include "tui/input_decoder.h"

namespace klio::tui {

namespace {

volatile std::sig_atomic_t gCaughtSignal = 0;
volatile std::sig_atomic_t gResized = 0;
bool gActive = false;
bool gMouseOn = false;
SCREEN* gScreen = nullptr;

void onTerminationSignal(int sig) {
    gCaughtSignal = sig;
}

void onResize(int) {
    gResized = 1;
}

// How long a lone ESC waits for more before it is the Esc key, and how long a begun sequence
// ("ESC [ 1 ;") waits for its rest, which a slow link may deliver late: no one types those
// bytes by hand, and dropping them early would type the rest as text.
constexpr std::uint64_t kEscWaitMs = 25;
constexpr std::uint64_t kSequenceWaitMs = 500;
constexpr int kPollSliceMs = 100;
constexpr std::size_t kReadChunk = 4096;
// Mouse reports of presses and releases, in the SGR form where the terminal knows it.
constexpr const char* kMouseOn = "\033[?1000h\033[?1006h";
constexpr const char* kMouseOff = "\033[?1006l\033[?1000l";
// BIOS colour numbers (blue = 1, red = 4) to curses colour numbers (blue = 4, red = 1).
constexpr short kCursesColor[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Mode switches curses knows nothing of, written past its output buffer (nothing is pending in
// it at either place this is used).
void writeRaw(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void ensureUtf8Locale() {
    std::setlocale(LC_ALL, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0))
        return;
    // The terminal always speaks UTF-8, whatever the environment says.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "en_US.UTF-8");
}

}  // namespace

struct TerminalBackend::Impl {
    std::vector<Cell> front;
    int frontW = 0, frontH = 0;
    bool colors = false;
    bool usable = true;
    bool closed = false;
    InputDecoder decoder;
    std::uint64_t lastInputMs = 0;  // when the last bytes came
    struct sigaction oldInt {
    }, oldTerm{}, oldHup{}, oldXfsz{}, oldWinch{};
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    void lose();
};

void restoreTerminal() {
    if (!gActive) return;
    gActive = false;
    if (gMouseOn) writeRaw(kMouseOff);
    gMouseOn = false;
    curs_set(1);
    endwin();
}

int TerminalBackend::caughtSignal() {
    return gCaughtSignal;
}

TerminalBackend::TerminalBackend() : impl_(std::make_unique<Impl>()) {}

std::unique_ptr<TerminalBackend> TerminalBackend::open(std::string& error) {
    if (gActive) {
        error = "терминал уже занят";
        return nullptr;
    }
    const char* term = std::getenv("TERM");
    if (!term || !*term) {
        error = "переменная TERM не задана";
        return nullptr;
    }
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        error = "стандартные ввод и вывод должны быть терминалом";
        return nullptr;
    }
    ensureUtf8Locale();
    if (!gScreen) gScreen = newterm(nullptr, stdout, stdin);
    if (!gScreen) {
        error = std::string("не удается работать с терминалом типа ") + term;
        return nullptr;
    }
    set_term(gScreen);
    std::unique_ptr<TerminalBackend> backend(new TerminalBackend());
    Impl& impl = *backend->impl_;
    gActive = true;
    static bool atexitDone = false;
    if (!atexitDone) {
        std::atexit(restoreTerminal);
        atexitDone = true;
    }
    // Input is read and decoded here, not by curses (see poll): no keypad translation, no
    // curses mouse, and no peeking at the input while the screen is written.
    raw();
    noecho();
    nonl();
    meta(stdscr, TRUE);
    typeahead(-1);
    leaveok(stdscr, FALSE);
    // Terminals that report a mouse (their description names the report) get press and release
    // reports switched on.
    const char* mouseKey = tigetstr(const_cast<char*>("kmous"));
    if (mouseKey && mouseKey != reinterpret_cast<const char*>(-1) && *mouseKey) {
        writeRaw(kMouseOn);
        gMouseOn = true;
    }
    if (has_colors() && start_color() == OK && COLOR_PAIRS >= 65) {
        impl.colors = true;
        for (short bg = 0; bg < 8; ++bg)
            for (short fg = 0; fg < 8; ++fg)
                init_pair(static_cast<short>(1 + bg * 8 + fg), kCursesColor[fg], kCursesColor[bg]);
    }
    struct sigaction sa {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &impl.oldInt);
    sigaction(SIGTERM, &sa, &impl.oldTerm);
    sigaction(SIGHUP, &sa, &impl.oldHup);
    // A write past `ulimit -f` must fail (EFBIG) and be reported like a full disk while the run
    // goes on, the editor keeping its text: the signal is ignored, never a reason to end.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &impl.oldXfsz);
    struct sigaction resize {};
    resize.sa_handler = onResize;
    sigemptyset(&resize.sa_mask);
    sigaction(SIGWINCH, &resize, &impl.oldWinch);
    gCaughtSignal = 0;
    gResized = 0;
    curs_set(0);
    return backend;
}

TerminalBackend::~TerminalBackend() {
    restoreTerminal();
    sigaction(SIGINT, &impl_->oldInt, nullptr);
    sigaction(SIGTERM, &impl_->oldTerm, nullptr);
    sigaction(SIGHUP, &impl_->oldHup, nullptr);
    sigaction(SIGXFSZ, &impl_->oldXfsz, nullptr);
    sigaction(SIGWINCH, &impl_->oldWinch, nullptr);
}

TPoint TerminalBackend::size() const {
    int h = 0, w = 0;
    getmaxyx(stdscr, h, w);
    return {w, h};
}

std::uint64_t TerminalBackend::now() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now() - impl_->start)
                                          .count());
}

bool TerminalBackend::closed() const {
    return impl_->closed || gCaughtSignal != 0;
}

bool TerminalBackend::usable() const {
    return impl_->usable;
}

void TerminalBackend::Impl::lose() {
    // A terminal that has gone away (end of file, EIO) ends the run as a hang-up does.
    closed = true;
    if (gCaughtSignal == 0) gCaughtSignal = SIGHUP;
}

std::optional<TEvent> TerminalBackend::poll(std::uint64_t deadline) {
    Impl& impl = *impl_;
    while (!closed()) {
        if (auto event = impl.decoder.next(false)) return event;
        if (gResized) {
            gResized = 0;
            winsize ws{};
            if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
                resize_term(ws.ws_row, ws.ws_col);
            return std::nullopt;
        }
        const std::uint64_t t = now();
        const std::uint64_t sequenceDeadline =
            impl.lastInputMs + (impl.decoder.holdingLoneEsc() ? kEscWaitMs : kSequenceWaitMs);
        if (impl.decoder.holding() && t >= sequenceDeadline) {
            if (auto event = impl.decoder.next(true)) return event;
            continue;
        }
        if (t >= deadline) return std::nullopt;
        std::uint64_t until = impl.decoder.holding() ? sequenceDeadline : deadline;
        until = std::min<std::uint64_t>(until, t + kPollSliceMs);
        pollfd pfd{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(until - t));
        if (ready < 0) {
            if (errno != EINTR && errno != EAGAIN) impl.lose();
            continue;  // a signal: the loop looks at what it changed
        }
        if (ready == 0) continue;
        if (pfd.revents & POLLIN) {
            char chunk[kReadChunk];
            const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (n > 0) {
                impl.decoder.feed(std::string_view(chunk, static_cast<std::size_t>(n)));
                impl.lastInputMs = now();
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                impl.lose();
            }
        } else if (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) {
            impl.lose();
        }
    }
    return std::nullopt;
}

void TerminalBackend::flush(const ScreenBuffer& screen, std::optional<TPoint> cursor,
                            bool insertCursor) {
    Impl& impl = *impl_;
    TPoint term = size();
    bool fits = term.x >= screen.width() && term.y >= screen.height();
    if (!fits) {
        if (impl.usable || impl.frontW != -1) {
            erase();
            const char* notice = "Нужен экран не меньше 80x25: увеличьте окно терминала";
            mvaddstr(term.y / 2, 0, notice);
            impl.frontW = -1;
        }
        impl.usable = false;
        curs_set(0);
        refresh();
        return;
    }
    impl.usable = true;
    if (impl.frontW != screen.width() || impl.frontH != screen.height()) {
        impl.front.assign(static_cast<std::size_t>(screen.width() * screen.height()),
                          Cell{0, 0xFF});
        impl.frontW = screen.width();
        impl.frontH = screen.height();
        erase();
    }
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            const Cell& c = screen.at(x, y);
            Cell& f = impl.front[static_cast<std::size_t>(y * screen.width() + x)];
            if (f == c) continue;
            f = c;
            const int fg = c.attr & 0x0F;
            const int bg = (c.attr >> 4) & 0x07;
            attr_t a = A_NORMAL;
            short pair = 0;
            if (impl.colors) {
                pair = static_cast<short>(1 + bg * 8 + (fg & 7));
                if (fg & 8) a |= A_BOLD;
            } else {
                if (bg == 7 || bg == 3) a |= A_REVERSE;
                if (bg == 1) a |= A_UNDERLINE;
                if (fg & 8) a |= A_BOLD;
                if (c.attr == 0x08) a |= A_DIM;
            }
            wchar_t wc[2] = {static_cast<wchar_t>(cellToUnicode(c.ch)), 0};
            cchar_t cc;
            setcchar(&cc, wc, a, pair, nullptr);
            mvadd_wch(y, x, &cc);
        }
    }
    if (cursor) {
        move(cursor->y, cursor->x);
        curs_set(insertCursor ? 2 : 1);
    } else {
        curs_set(0);
    }
    refresh();
}

}  // namespace klio::tui
