#pragma once
// Turns the bytes a terminal sends into key and mouse events: UTF-8 text, control keys, the
// CSI and SS3 sequences of cursor, editing and function keys with their modifier parameters, and
// mouse reports (X10 and SGR). It reads the sequences by their grammar rather than by a terminal
// description, so a key the description lacks (Ctrl-Left under TERM=screen) still arrives whole;
// a sequence it does not know is dropped whole, never typed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tui/types.h"

namespace klio::tui {

class InputDecoder {
  public:
    // Adds bytes read from the terminal.
    void feed(std::string_view bytes);
    // The next event of the bytes fed so far, each event once and in order. With `final` false a
    // sequence that may still be completed waits for more bytes; with `final` true (no more bytes
    // came in time) a lone ESC is the Esc key and an unfinished sequence is dropped.
    std::optional<TEvent> next(bool final);
    // True while bytes are held that may begin a longer sequence.
    bool holding() const { return !bytes_.empty(); }
    // True while all that is held is one ESC: the Esc key unless more follows at once.
    bool holdingLoneEsc() const { return bytes_ == "\x1b"; }

  private:
    std::string bytes_;
};

}  // namespace klio::tui
