#include "tui/terminal_backend.h"

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <curses.h>
#include <fcntl.h>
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

// The loop sleeps in poll() with no timeout while nothing is due; a signal that came just
// before it went to sleep would be missed, so the handlers also write a byte into this pipe,
// whose read end poll() watches beside the terminal.
int gWakeRead = -1;
int gWakeWrite = -1;

void wake() {
    if (gWakeWrite < 0) return;
    const int saved = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = ::write(gWakeWrite, &byte, 1);
    errno = saved;
}

void onTerminationSignal(int sig) {
    gCaughtSignal = sig;
    wake();
}

void onResize(int) {
    gResized = 1;
    wake();
}

void openWakePipe() {
    if (gWakeRead >= 0) return;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    gWakeRead = fds[0];
    gWakeWrite = fds[1];
}

void drainWakePipe() {
    char bytes[64];
    while (gWakeRead >= 0 && ::read(gWakeRead, bytes, sizeof bytes) > 0) {
    }
}

// How long a lone ESC waits for more before it is the Esc key, and how long a begun sequence
// ("ESC [ 1 ;") waits for its rest, which a slow link may deliver late: no one types those
// bytes by hand, and dropping them early would type the rest as text.
constexpr std::uint64_t kEscWaitMs = 25;
constexpr std::uint64_t kSequenceWaitMs = 500;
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

// The strings of the terminal's description the screen is written with; empty when it has
// none. Taken once, after curses has read the description.
struct Capabilities {
    std::string cup, sgr0, bold, rev, smul, dim, setaf, setab, civis, cnorm, cvvis, clear;
    bool lastCellScrolls = false;  // writing the bottom-right cell would scroll the screen

    static std::string get(const char* name) {
        const char* value = tigetstr(const_cast<char*>(name));
        if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
        return value;
    }
    static std::string param(const std::string& cap, long a, long b = 0) {
        if (cap.empty()) return {};
        const char* out = tiparm(cap.c_str(), a, b);
        return out ? out : std::string();
    }
};

// What the terminal shows when the run ends normally or on a signal: plain attributes and a
// visible cursor (curses does not know that the screen writer changed either).
std::string gRestoreBytes;

}  // namespace

// The screen writer: each update is built in one buffer, cells in reading order, the cursor
// moved only where the next changed cell is not where the last one left it, and the attributes
// sent only where they change; then the buffer goes out in one write().
struct TerminalBackend::Impl {
    std::vector<Cell> front;
    int frontW = 0, frontH = 0;
    bool colors = false;
    Capabilities caps;
    std::string out;
    int lastAttr = -1;       // the attribute the terminal writes with now; -1: not known
    int atX = -1, atY = -1;  // where the terminal's cursor is; -1: not known
    int cursorShape = -1;    // 0 hidden, 1 normal, 2 insert; -1: not known
    void loadCapabilities();
    void moveTo(int x, int y);
    void setAttr(std::uint8_t attr);
    void setCursorShape(int shape);
    void send();
    bool usable = true;
    bool closed = false;
    InputDecoder decoder;
    std::uint64_t lastInputMs = 0;  // when the last bytes came
    struct sigaction oldInt {
    }, oldTerm{}, oldHup{}, oldXfsz{}, oldWinch{};
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    void lose();
};

void TerminalBackend::Impl::loadCapabilities() {
    caps.cup = Capabilities::get("cup");
    caps.sgr0 = Capabilities::get("sgr0");
    caps.bold = Capabilities::get("bold");
    caps.rev = Capabilities::get("rev");
    caps.smul = Capabilities::get("smul");
    caps.dim = Capabilities::get("dim");
    caps.setaf = Capabilities::get("setaf");
    caps.setab = Capabilities::get("setab");
    caps.civis = Capabilities::get("civis");
    caps.cnorm = Capabilities::get("cnorm");
    caps.cvvis = Capabilities::get("cvvis");
    caps.clear = Capabilities::get("clear");
    caps.lastCellScrolls =
        tigetflag(const_cast<char*>("am")) > 0 && tigetflag(const_cast<char*>("xenl")) <= 0;
    if (caps.setaf.empty() || caps.setab.empty()) colors = false;
    gRestoreBytes = caps.sgr0 + caps.cnorm;
}

void TerminalBackend::Impl::moveTo(int x, int y) {
    if (x == atX && y == atY) return;
    out += Capabilities::param(caps.cup, y, x);
    atX = x;
    atY = y;
}

void TerminalBackend::Impl::setAttr(std::uint8_t attr) {
    if (attr == lastAttr) return;
    lastAttr = attr;
    const int fg = attr & 0x0F;
    const int bg = (attr >> 4) & 0x07;
    out += caps.sgr0;
    if (colors) {
        if (fg & 8) out += caps.bold;
        out += Capabilities::param(caps.setaf, kCursesColor[fg & 7]);
        out += Capabilities::param(caps.setab, kCursesColor[bg]);
        return;
    }
    if (bg == 7 || bg == 3) out += caps.rev;
    if (bg == 1) out += caps.smul;
    if (fg & 8) out += caps.bold;
    if (attr == 0x08) out += caps.dim;
}

void TerminalBackend::Impl::setCursorShape(int shape) {
    if (shape == cursorShape) return;
    cursorShape = shape;
    if (shape == 0) {
        out += caps.civis;
    } else {
        out += caps.cnorm;
        if (shape == 2) out += caps.cvvis;
    }
}

void TerminalBackend::Impl::send() {
    if (!out.empty()) writeRaw(out);
    out.clear();
}

void restoreTerminal() {
    if (!gActive) return;
    gActive = false;
    if (gMouseOn) writeRaw(kMouseOff);
    gMouseOn = false;
    writeRaw(gRestoreBytes);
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
    // Colours are sent as the description's setaf/setab (see Impl::setAttr), not as curses
    // pairs: the screen is not written through curses.
    impl.colors = has_colors();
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
    openWakePipe();
    drainWakePipe();
    impl.loadCapabilities();
    // One update through curses, at the start only: it switches to the program's own screen
    // (which endwin() leaves again) and clears it. Every later update is Impl's.
    curs_set(0);
    refresh();
    impl.cursorShape = 0;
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
        const std::uint64_t until = impl.decoder.holding() ? sequenceDeadline : deadline;
        const int timeout = until == kNoDeadline
                                ? -1
                                : static_cast<int>(std::min<std::uint64_t>(until - t, 1u << 30));
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {gWakeRead, POLLIN, 0}};
        const int ready = ::poll(fds, gWakeRead >= 0 ? 2 : 1, timeout);
        if (ready < 0) {
            if (errno != EINTR && errno != EAGAIN) impl.lose();
            continue;  // a signal: the loop looks at what it changed
        }
        if (ready == 0) continue;
        if (gWakeRead >= 0 && (fds[1].revents & POLLIN)) drainWakePipe();
        const pollfd& pfd = fds[0];
        if (pfd.revents == 0) continue;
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
    const TPoint term = size();
    const bool fits = term.x >= screen.width() && term.y >= screen.height();
    if (!fits) {
        if (impl.usable || impl.frontW != -1) {
            impl.lastAttr = -1;
            impl.out += impl.caps.sgr0 + impl.caps.clear;
            impl.atX = impl.atY = -1;
            impl.moveTo(0, term.y / 2);
            impl.out += "Нужен экран не меньше 80x25: увеличьте окно терминала";
            impl.atX = impl.atY = -1;
            impl.frontW = -1;
        }
        impl.usable = false;
        impl.setCursorShape(0);
        impl.send();
        return;
    }
    impl.usable = true;
    if (impl.frontW != screen.width() || impl.frontH != screen.height()) {
        impl.front.assign(
            static_cast<std::size_t>(screen.width()) * static_cast<std::size_t>(screen.height()),
            Cell{0, 0xFF});
        impl.frontW = screen.width();
        impl.frontH = screen.height();
        impl.lastAttr = -1;
        impl.out += impl.caps.sgr0 + impl.caps.clear;
        impl.atX = impl.atY = -1;
    }
    const int lastX = screen.width() - 1;
    const int lastY = screen.height() - 1;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            const Cell& c = screen.at(x, y);
            Cell& f =
                impl.front[static_cast<std::size_t>(y) * static_cast<std::size_t>(screen.width()) +
                           static_cast<std::size_t>(x)];
            if (f == c) continue;
            if (x == lastX && y == lastY && impl.caps.lastCellScrolls) continue;
            f = c;
            impl.moveTo(x, y);
            impl.setAttr(c.attr);
            cp::appendUtf8(impl.out, cellToUnicode(c.ch));
            // The cursor stays on the last column (the margin's pending wrap): not known after.
            if (x == lastX) {
                impl.atX = impl.atY = -1;
            } else {
                ++impl.atX;
            }
        }
    }
    if (cursor) {
        impl.moveTo(cursor->x, cursor->y);
        impl.setCursorShape(insertCursor ? 2 : 1);
    } else {
        impl.setCursorShape(0);
    }
    impl.send();
}

}  // namespace klio::tui
