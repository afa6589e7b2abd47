#include "tui/terminal_backend.h"

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <curses.h>
#include <langinfo.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "common/codepage.h"

namespace klio::tui {

namespace {

volatile std::sig_atomic_t gCaughtSignal = 0;
bool gActive = false;
SCREEN* gScreen = nullptr;

void onTerminationSignal(int sig) {
    gCaughtSignal = sig;
}

constexpr int kEscWaitMs = 25;
constexpr int kPollSliceMs = 100;
// BIOS colour numbers (blue = 1, red = 4) to curses colour numbers (blue = 4, red = 1).
constexpr short kCursesColor[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

void ensureUtf8Locale() {
    std::setlocale(LC_ALL, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0))
        return;
    // The terminal always speaks UTF-8, whatever the environment says.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "en_US.UTF-8");
}

std::uint16_t functionKey(int code) {
    switch (code) {
        case KEY_UP:
            return kbUp;
        case KEY_DOWN:
            return kbDown;
        case KEY_LEFT:
            return kbLeft;
        case KEY_RIGHT:
            return kbRight;
        case KEY_HOME:
            return kbHome;
        case KEY_END:
            return kbEnd;
        case KEY_PPAGE:
            return kbPgUp;
        case KEY_NPAGE:
            return kbPgDn;
        case KEY_IC:
            return kbIns;
        case KEY_DC:
            return kbDel;
        case KEY_BACKSPACE:
            return kbBack;
        case KEY_ENTER:
            return kbEnter;
        case KEY_BTAB:
            return kbShiftTab;
        case KEY_SLEFT:
            return kbShiftLeft;
        case KEY_SRIGHT:
            return kbShiftRight;
        case KEY_SR:
            return kbShiftUp;
        case KEY_SF:
            return kbShiftDown;
        default:
            break;
    }
    if (code >= KEY_F(1) && code <= KEY_F(10))
        return static_cast<std::uint16_t>(kbF1 + ((code - KEY_F(1)) << 8));
    // xterm-style modifiers: F13.. shift, F25.. ctrl, F49.. alt.
    if (code >= KEY_F(25) && code <= KEY_F(34))
        return static_cast<std::uint16_t>((0x5E + (code - KEY_F(25))) << 8);  // Ctrl-F1..F10
    if (code >= KEY_F(49) && code <= KEY_F(58))
        return static_cast<std::uint16_t>((0x68 + (code - KEY_F(49))) << 8);  // Alt-F1..F10
    // Ctrl with the cursor keys has no fixed curses code; terminfo names it (modifier 5 = Ctrl).
    if (const char* name = keyname(code)) {
        static constexpr std::pair<std::string_view, std::uint16_t> kCtrlKeys[] = {
            {"kHOM5", kbCtrlHome}, {"kEND5", kbCtrlEnd},  {"kLFT5", kbCtrlLeft},
            {"kRIT5", kbCtrlRight}, {"kPRV5", kbCtrlPgUp}, {"kNXT5", kbCtrlPgDn}};
        for (const auto& [keyName, key] : kCtrlKeys)
            if (keyName == name) return key;
    }
    return 0;
}

}  // namespace

struct TerminalBackend::Impl {
    std::vector<Cell> front;
    int frontW = 0, frontH = 0;
    bool colors = false;
    bool usable = true;
    bool closed = false;
    struct sigaction oldInt {
    }, oldTerm{}, oldHup{}, oldXfsz{};
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

void restoreTerminal() {
    if (!gActive) return;
    gActive = false;
    mousemask(0, nullptr);
    curs_set(1);
    endwin();
}

int TerminalBackend::caughtSignal() {
    return gCaughtSignal;
}

TerminalBackend::TerminalBackend() : impl_(std::make_unique<Impl>()) {}

std::unique_ptr<TerminalBackend> TerminalBackend::open(std::string& error) {
    if (gActive) {
        error = "the terminal is already in use";
        return nullptr;
    }
    const char* term = std::getenv("TERM");
    if (!term || !*term) {
        error = "TERM is not set";
        return nullptr;
    }
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        error = "standard input and output must be a terminal";
        return nullptr;
    }
    ensureUtf8Locale();
    if (!gScreen) gScreen = newterm(nullptr, stdout, stdin);
    if (!gScreen) {
        error = std::string("cannot use the terminal type ") + term;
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
    set_escdelay(kEscWaitMs);
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    leaveok(stdscr, FALSE);
    mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON3_PRESSED | BUTTON3_RELEASED, nullptr);
    mouseinterval(0);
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
    // A write past `ulimit -f`: the write fails and is reported, and the run ends as for the
    // other signals, with the terminal restored.
    sigaction(SIGXFSZ, &sa, &impl.oldXfsz);
    gCaughtSignal = 0;
    curs_set(0);
    return backend;
}

TerminalBackend::~TerminalBackend() {
    restoreTerminal();
    sigaction(SIGINT, &impl_->oldInt, nullptr);
    sigaction(SIGTERM, &impl_->oldTerm, nullptr);
    sigaction(SIGHUP, &impl_->oldHup, nullptr);
    sigaction(SIGXFSZ, &impl_->oldXfsz, nullptr);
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

std::optional<TEvent> TerminalBackend::poll(std::uint64_t deadline) {
    while (!closed()) {
        std::uint64_t t = now();
        if (t >= deadline) return std::nullopt;
        timeout(static_cast<int>(std::min<std::uint64_t>(deadline - t, kPollSliceMs)));
        wint_t ch = 0;
        int r = get_wch(&ch);
        if (r == ERR) continue;  // time slice over, or a signal interrupted the wait
        if (r == KEY_CODE_YES) {
            if (ch == KEY_RESIZE) return std::nullopt;
            if (ch == KEY_MOUSE) {
                MEVENT m;
                if (getmouse(&m) != OK) continue;
                TEvent e;
                e.mouse.where = {m.x, m.y};
                if (m.bstate & (BUTTON1_PRESSED | BUTTON3_PRESSED)) {
                    e.what = evMouseDown;
                    e.mouse.buttons = (m.bstate & BUTTON1_PRESSED) ? mbLeftButton : mbRightButton;
                } else if (m.bstate & (BUTTON1_RELEASED | BUTTON3_RELEASED)) {
                    e.what = evMouseUp;
                } else {
                    continue;
                }
                return e;
            }
            std::uint16_t k = functionKey(static_cast<int>(ch));
            if (k) return TEvent::key(k);
            continue;
        }
        // A character.
        if (ch == 27) {
            timeout(kEscWaitMs);
            wint_t next = 0;
            int r2 = get_wch(&next);
            if (r2 == OK && next != 27 && next >= 32) {
                std::uint8_t b = cp::unicodeToCp866(static_cast<char32_t>(next));
                std::uint16_t alt = getAltCode(b);
                if (alt) return TEvent::key(alt);
                continue;
            }
            if (r2 == KEY_CODE_YES) {
                std::uint16_t k = functionKey(static_cast<int>(next));
                if (k >= kbF1 && k <= kbF10)
                    return TEvent::key(static_cast<std::uint16_t>(k + 0x2D00));
                if (k) return TEvent::key(k);
            }
            return TEvent::key(kbEsc);
        }
        switch (ch) {
            case 13:
            case 10:
                return TEvent::key(kbEnter);
            case 9:
                return TEvent::key(kbTab);
            case 8:
            case 127:
                return TEvent::key(kbBack);
            default:
                break;
        }
        if (ch < 32) {
            // Ctrl+letter: the letter's scan code with the control character.
            std::uint16_t scan = static_cast<std::uint16_t>(
                keyForChar(static_cast<std::uint8_t>('A' + ch - 1)) & 0xFF00);
            return TEvent::key(static_cast<std::uint16_t>(scan | ch));
        }
        std::uint8_t b = cp::unicodeToCp866(static_cast<char32_t>(ch));
        if (b == '?' && ch != '?') continue;  // a character code page 866 cannot hold
        return TEvent::key(keyForChar(b));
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
