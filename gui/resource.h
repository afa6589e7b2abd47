#pragma once
// Dialog resources as tables: each control's id, kind, text, position and size in dialog units,
// and style. A dialog builds its widgets from its table (see dialog.h).

#include <span>

namespace klio::gui {

enum class ControlKind {
    ShadePanel,     // grey recessed panel behind a group of controls
    ShadeLine,      // chiselled separator line
    PushButton,     // plain chiselled button with a text
    GlyphButton,    // chiselled button with a drawn glyph and a text
    PictureButton,  // chiselled button showing the program's picture, no text
    Radio,
    Check,
    Static,
    Edit,
    ListBox,
};

// Style bits of a control.
enum Style : unsigned {
    kPlain = 0,
    kPassword = 1u << 0,    // edit: typed characters masked
    kAutoScroll = 1u << 1,  // edit: scrolls sideways instead of stopping at the right edge
    kMultiLine = 1u << 2,   // edit
    kReadOnly = 1u << 3,    // edit
    kDefault = 1u << 4,     // button pressed by Enter wherever the focus is
    kGroup = 1u << 5,       // radio: starts a group (checking one unchecks the others of it)
    kRaised = 1u << 6,      // shade panel: raised instead of recessed
};

// The stock glyphs of glyph buttons.
enum class Glyph { None, Ok, Cancel, Help, Yes, No, Abort };

struct ControlSpec {
    int id;
    ControlKind kind;
    const char* text;  // UTF-8, "&" before the mnemonic letter; nullptr for none
    int x, y, width, height;
    unsigned style = kPlain;
    Glyph glyph = Glyph::None;
};

// A dialog's size is its client area, in dialog units.
struct DialogSpec {
    const char* caption;  // UTF-8
    int width, height;
    const char* fontFamily;  // the design family; see fonts.h
    int pointSize;
    std::span<const ControlSpec> controls;
};

}  // namespace klio::gui
