#pragma once
// Colours of the classic scheme. A view asks its window's palette for the colour of a role.

#include <cstdint>

namespace klio::tui {

enum class Role : std::uint8_t {
    framePassive,
    frameActive,
    frameIcon,
    scrollPage,
    scrollControls,
    staticText,
    labelNormal,
    labelSelected,
    labelShortcut,
    buttonNormal,
    buttonDefault,
    buttonSelected,
    buttonDisabled,
    buttonShortcut,
    buttonShadow,
    clusterNormal,
    clusterSelected,
    clusterShortcut,
    inputNormal,
    inputSelected,
    inputArrows,
    listNormal,
    listFocused,
    listSelected,
    textNormal,  // terminals and memos
    interior,
    count
};

enum class WindowPalette : std::uint8_t { blue, cyan, gray };

std::uint8_t colorOf(WindowPalette palette, Role role);

// Application-level colours.
inline constexpr std::uint8_t kDesktopAttr = 0x71;
inline constexpr std::uint8_t kDesktopChar = 0xB1;
inline constexpr std::uint8_t kStatusNormal = 0x70;
inline constexpr std::uint8_t kStatusShortcut = 0x74;
inline constexpr std::uint8_t kShadowAttr = 0x08;

}  // namespace klio::tui
