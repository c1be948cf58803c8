// Hot keys as text ("Ctrl+Alt+N", "Shift+Ctrl+F5", "Ctrl+`"): the form in
// which shortcuts are stored and shown, and its parsing back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/keyboard_layout.h"

namespace tindrel::settings {

// A 16-bit shortcut: the low byte is the virtual-key code, the high bits the
// modifiers. 0 means no hot key.
using TShortCut = std::uint16_t;

inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;

// The modifier prefixes in the order "Shift+", "Ctrl+", "Alt+", then the key's
// name; empty text when the key has no name.
std::string ShortCutToText(TShortCut shortcut, const platform::IKeyboardLayout& layout);

// The shortcut of a hot key text: the prefixes "Shift+", "Ctrl+" (or "^") and
// "Alt+" are taken in any order and letter case, then the first key code from
// 0x08 up whose name equals the rest, letter case aside (any letter, not only
// ASCII). A prefix counts only when something follows it. 0 when nothing is
// left or no key has that name.
TShortCut TextToShortCut(std::string_view text, const platform::IKeyboardLayout& layout);

}  // namespace tindrel::settings
