#include "tui/input_decoder.h"

#include <array>
#include <vector>

#include "common/codepage.h"

namespace klio::tui {

namespace {

constexpr char kEsc = '\x1B';
// Longer than any key or mouse report; a run of parameter bytes past it is noise.
constexpr std::size_t kMaxSequence = 32;

// Modifier bits of the xterm parameter (the parameter is 1 + these bits).
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;
constexpr int kMeta = 8;

// A key that takes modifiers, with its code plain and with exactly one of Shift, Ctrl or Alt;
// 0 where the combination has no code (the key is then dropped).
struct ModifiedKey {
    std::uint16_t plain, shift, ctrl, alt;
};

constexpr ModifiedKey kUpKey{kbUp, kbShiftUp, 0x8D00, 0x9800};
constexpr ModifiedKey kDownKey{kbDown, kbShiftDown, 0x9100, 0xA000};
constexpr ModifiedKey kLeftKey{kbLeft, kbShiftLeft, kbCtrlLeft, 0x9B00};
constexpr ModifiedKey kRightKey{kbRight, kbShiftRight, kbCtrlRight, 0x9D00};
constexpr ModifiedKey kHomeKey{kbHome, 0, kbCtrlHome, 0x9700};
constexpr ModifiedKey kEndKey{kbEnd, 0, kbCtrlEnd, 0x9F00};
constexpr ModifiedKey kPgUpKey{kbPgUp, 0, kbCtrlPgUp, 0x9900};
constexpr ModifiedKey kPgDnKey{kbPgDn, 0, kbCtrlPgDn, 0xA100};
constexpr ModifiedKey kInsKey{kbIns, 0x0500, 0x0400, 0xA200};
constexpr ModifiedKey kDelKey{kbDel, 0x0700, 0x0600, 0xA300};

constexpr ModifiedKey functionKey(int n) {  // n = 1..12
    if (n <= 10) {
        const int i = n - 1;
        return {static_cast<std::uint16_t>((0x3B + i) << 8),
                static_cast<std::uint16_t>((0x54 + i) << 8),
                static_cast<std::uint16_t>((0x5E + i) << 8),
                static_cast<std::uint16_t>((0x68 + i) << 8)};
    }
    const int i = n - 11;
    return {
        static_cast<std::uint16_t>((0x85 + i) << 8), static_cast<std::uint16_t>((0x87 + i) << 8),
        static_cast<std::uint16_t>((0x89 + i) << 8), static_cast<std::uint16_t>((0x8B + i) << 8)};
}

// The key of a "CSI n ~" sequence (also rxvt's "CSI n ^", "CSI n $", "CSI n @").
std::optional<ModifiedKey> tildeKey(int n) {
    switch (n) {
        case 1:
        case 7:
            return kHomeKey;
        case 2:
            return kInsKey;
        case 3:
            return kDelKey;
        case 4:
        case 8:
            return kEndKey;
        case 5:
            return kPgUpKey;
        case 6:
            return kPgDnKey;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return functionKey(n - 10);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return functionKey(n - 11);
        case 23:
        case 24:
            return functionKey(n - 12);
        default:
            return std::nullopt;
    }
}

// The key of a cursor-style final byte (CSI or SS3): arrows, Home, End and F1..F4.
std::optional<ModifiedKey> finalKey(char final) {
    switch (final) {
        case 'A':
            return kUpKey;
        case 'B':
            return kDownKey;
        case 'C':
            return kRightKey;
        case 'D':
            return kLeftKey;
        case 'H':
            return kHomeKey;
        case 'F':
            return kEndKey;
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return functionKey(final - 'P' + 1);
        default:
            return std::nullopt;
    }
}

// The code of `key` with the modifier bits; 0 when the combination has none.
std::uint16_t withModifiers(const ModifiedKey& key, int bits) {
    if (bits & kMeta) bits = (bits & ~kMeta) | kAlt;
    switch (bits) {
        case 0:
            return key.plain;
        case kShift:
            return key.shift;
        case kCtrl:
            return key.ctrl;
        case kAlt:
            return key.alt;
        default:
            return 0;
    }
}

// What one parse step found at the start of the bytes.
struct Step {
    enum Kind { event, drop, incomplete } kind;
    std::size_t length = 0;
    TEvent ev{};

    static Step key(std::size_t length, std::uint16_t code) {
        if (code == 0) return {drop, length, {}};
        return {event, length, TEvent::key(code)};
    }
    static Step dropped(std::size_t length) { return {drop, length, {}}; }
    static Step waiting() { return {incomplete, 0, {}}; }
};

std::vector<int> parameters(std::string_view text) {
    std::vector<int> out;
    int value = -1;  // -1: left empty, i.e. the default
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value) * 10 + (c - '0');
            if (value > 9999) value = 9999;
        } else if (c == ';' || c == ':') {
            out.push_back(value);
            value = -1;
        }
    }
    out.push_back(value);
    return out;
}

// The modifier bits of an xterm parameter (1 + bits), or 0 when it is absent.
int modifierBits(const std::vector<int>& params) {
    if (params.size() < 2 || params[1] < 2) return 0;
    return params[1] - 1;
}

Step mouseEvent(std::size_t length, int button, int x, int y, bool release) {
    // Motion and the wheel are not asked for; the middle button means nothing here.
    if (button & (32 | 64)) return Step::dropped(length);
    TEvent e;
    e.mouse.where = {x, y};
    if (release || (button & 3) == 3) {
        e.what = evMouseUp;
    } else if ((button & 3) == 0 || (button & 3) == 2) {
        e.what = evMouseDown;
        e.mouse.buttons = (button & 3) == 0 ? mbLeftButton : mbRightButton;
    } else {
        return Step::dropped(length);
    }
    return {Step::event, length, e};
}

constexpr char32_t kBadUtf8 = 0xFFFD;

// A UTF-8 character at the start of `s`: its code point and length; length 0 while it may still
// be completed, code point kBadUtf8 for malformed bytes.
std::pair<char32_t, std::size_t> utf8At(std::string_view s) {
    const auto lead = static_cast<unsigned char>(s[0]);
    const std::size_t len = (lead & 0xE0) == 0xC0   ? 2
                            : (lead & 0xF0) == 0xE0 ? 3
                            : (lead & 0xF8) == 0xF0 ? 4
                                                    : 1;
    if (s.size() < len) {
        for (std::size_t i = 1; i < s.size(); ++i)
            if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return {kBadUtf8, i};
        return {0, 0};
    }
    std::size_t pos = 0;
    const char32_t cp = cp::decodeUtf8(s, pos);
    return {cp, pos};
}

// A typed character as its 866 byte; nothing when code page 866 cannot hold it.
std::optional<std::uint8_t> cp866Of(char32_t cp) {
    const std::uint8_t b = cp::unicodeToCp866(cp);
    if (b == '?' && cp != U'?') return std::nullopt;
    return b;
}

Step controlKey(unsigned char c) {
    switch (c) {
        case 13:
        case 10:
            return Step::key(1, kbEnter);
        case 9:
            return Step::key(1, kbTab);
        case 8:
        case 127:
            return Step::key(1, kbBack);
        case 0:
            return Step::dropped(1);
        default: {
            // Ctrl+letter: the letter's scan code with the control character.
            const std::uint16_t scan = static_cast<std::uint16_t>(
                keyForChar(static_cast<std::uint8_t>('A' + c - 1)) & 0xFF00);
            return Step::key(1, static_cast<std::uint16_t>(scan | c));
        }
    }
}

// "ESC [" at `start` - 2 (or "ESC ESC [" for Alt): the CSI sequence up to its final byte.
Step csi(std::string_view s, std::size_t start, int extraBits) {
    std::size_t i = start;
    if (i >= s.size()) return Step::waiting();
    // X10 mouse report: three raw bytes follow "CSI M".
    if (s[i] == 'M' && extraBits == 0) {
        if (s.size() < i + 4) return Step::waiting();
        const int b = static_cast<unsigned char>(s[i + 1]) - 32;
        const int x = static_cast<unsigned char>(s[i + 2]) - 33;
        const int y = static_cast<unsigned char>(s[i + 3]) - 33;
        return mouseEvent(i + 4, b, x, y, false);
    }
    // The Linux console's F1..F5: "CSI [ A" .. "CSI [ E".
    if (s[i] == '[') {
        if (s.size() < i + 2) return Step::waiting();
        const char f = s[i + 1];
        if (f >= 'A' && f <= 'E')
            return Step::key(i + 2, withModifiers(functionKey(f - 'A' + 1), extraBits));
        return Step::dropped(i + 2);
    }
    const std::size_t paramStart = i;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x40 && c <= 0x7E) break;                  // the final byte
        if (c < 0x20 || c > 0x3F) return Step::dropped(i);  // not a sequence after all
        if (i - paramStart >= kMaxSequence) return Step::dropped(i);
        ++i;
    }
    if (i >= s.size()) return Step::waiting();
    const std::size_t length = i + 1;
    const char final = s[i];
    const std::string_view body = s.substr(paramStart, i - paramStart);
    // SGR mouse report: "CSI < b ; x ; y M" (press) or "... m" (release).
    if (!body.empty() && body[0] == '<') {
        const std::vector<int> p = parameters(body.substr(1));
        if ((final != 'M' && final != 'm') || p.size() != 3 || p[0] < 0 || p[1] < 1 || p[2] < 1)
            return Step::dropped(length);
        return mouseEvent(length, p[0], p[1] - 1, p[2] - 1, final == 'm');
    }
    // Private markers and intermediate bytes belong to replies and keys we do not take.
    for (char c : body)
        if (!((c >= '0' && c <= '9') || c == ';' || c == ':')) return Step::dropped(length);
    const std::vector<int> p = parameters(body);
    const int bits = modifierBits(p) | extraBits;
    if (final == 'Z') return Step::key(length, bits == 0 ? kbShiftTab : 0);
    if (final == '~' || final == '^' || final == '$' || final == '@') {
        const auto key = tildeKey(p[0]);
        if (!key) return Step::dropped(length);
        const int rxvt = final == '^'   ? kCtrl
                         : final == '$' ? kShift
                         : final == '@' ? kCtrl | kShift
                                        : 0;
        return Step::key(length, withModifiers(*key, bits | rxvt));
    }
    if (final >= 'a' && final <= 'd')  // rxvt's Shift with the arrows
        return Step::key(
            length, withModifiers(*finalKey(static_cast<char>(final - 'a' + 'A')), bits | kShift));
    if (const auto key = finalKey(final)) return Step::key(length, withModifiers(*key, bits));
    return Step::dropped(length);
}

// "ESC O" at `start` - 2: the SS3 sequence (cursor keys in application mode, F1..F4, keypad).
Step ss3(std::string_view s, std::size_t start, int extraBits) {
    std::size_t i = start;
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) {
        if (i - start >= kMaxSequence) return Step::dropped(i);
        ++i;
    }
    if (i >= s.size()) return Step::waiting();
    const char final = s[i];
    if (final < 0x40 || final > 0x7E) {
        // Not a sequence: "ESC O" was Alt-Shift-O followed by something else.
        return i == start ? Step::key(start, getAltCode('O')) : Step::dropped(i);
    }
    const std::size_t length = i + 1;
    const std::vector<int> p = parameters(s.substr(start, i - start));
    // "ESC O 5 P" as well as "ESC O 1 ; 5 P" carry the modifier.
    int bits = extraBits;
    if (p.size() >= 2)
        bits |= modifierBits(p);
    else if (p[0] >= 2)
        bits |= p[0] - 1;
    if (final >= 'a' && final <= 'd')  // rxvt's Ctrl with the arrows
        return Step::key(
            length, withModifiers(*finalKey(static_cast<char>(final - 'a' + 'A')), bits | kCtrl));
    if (final == 'M') return Step::key(length, bits == 0 ? kbEnter : 0);
    // The keypad in application mode types its characters.
    static constexpr std::string_view kKeypad = "jklmnopqrstuvwxy";
    static constexpr std::string_view kKeypadChars = "*+,-./0123456789";
    if (const auto at = kKeypad.find(final); at != std::string_view::npos && bits == 0)
        return Step::key(length, keyForChar(static_cast<std::uint8_t>(kKeypadChars[at])));
    if (const auto key = finalKey(final)) return Step::key(length, withModifiers(*key, bits));
    return Step::dropped(length);
}

// Alt with a typed character: "ESC x".
Step altChar(std::string_view s) {
    const auto [cp, len] = utf8At(s.substr(1));
    if (len == 0) return Step::waiting();
    if (cp == kBadUtf8) return Step::dropped(1 + len);
    const auto b = cp866Of(cp);
    return Step::key(1 + len, b ? getAltCode(*b) : 0);
}

Step parse(std::string_view s) {
    const auto c = static_cast<unsigned char>(s[0]);
    if (c == kEsc) {
        if (s.size() < 2) return Step::waiting();
        const char second = s[1];
        if (second == '[') return csi(s, 2, 0);
        if (second == 'O') return ss3(s, 2, 0);
        if (second == kEsc) {
            // Some terminals send Alt with a special key as ESC before its sequence.
            if (s.size() >= 3 && s[2] == '[') return csi(s, 3, kAlt);
            if (s.size() >= 3 && s[2] == 'O') return ss3(s, 3, kAlt);
            return Step::key(1, kbEsc);
        }
        if (static_cast<unsigned char>(second) < 0x20 || second == '\x7F')
            return Step::key(1, kbEsc);
        return altChar(s);
    }
    if (c < 0x20 || c == 0x7F) return controlKey(c);
    const auto [cp, len] = utf8At(s);
    if (len == 0) return Step::waiting();
    if (cp == kBadUtf8) return Step::dropped(len);
    const auto b = cp866Of(cp);
    return Step::key(len, b ? keyForChar(*b) : 0);
}

}  // namespace

void InputDecoder::feed(std::string_view bytes) {
    bytes_.append(bytes);
}

std::optional<TEvent> InputDecoder::next(bool final) {
    while (!bytes_.empty()) {
        Step step = parse(bytes_);
        if (step.kind == Step::incomplete) {
            if (!final) return std::nullopt;
            // Nothing more came: ESC alone is the Esc key, "ESC O" alone is Alt-Shift-O, and any
            // other unfinished sequence is dropped whole.
            if (bytes_.size() == 1 && bytes_[0] == kEsc) {
                step = Step::key(1, kbEsc);
            } else if (bytes_.size() == 2 && bytes_[0] == kEsc && bytes_[1] == 'O') {
                step = Step::key(2, getAltCode('O'));
            } else {
                bytes_.clear();
                return std::nullopt;
            }
        }
        bytes_.erase(0, std::max<std::size_t>(step.length, 1));
        if (step.kind == Step::event) return step.ev;
    }
    return std::nullopt;
}

}  // namespace klio::tui
