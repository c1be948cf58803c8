#include "settings/hot_key_text.h"

#include <array>

#include "settings/ascii.h"
#include "text/case_fold.h"

namespace tindrel::settings {
namespace {

constexpr std::array<std::string_view, 9> kNavigationNames = {
    "Space", "PgUp", "PgDn", "End", "Home", "Left", "Up", "Right", "Down"};

// The fixed names; keys outside them are named by the keyboard layout.
std::string KeyName(std::uint8_t vk, const platform::IKeyboardLayout& layout) {
  switch (vk) {
    case 0x08: return "BkSp";
    case 0x09: return "Tab";
    case 0x0D: return "Enter";
    case 0x1B: return "Esc";
    case 0x2D: return "Ins";
    case 0x2E: return "Del";
    default: break;
  }
  if (vk >= 0x20 && vk <= 0x28) return std::string(kNavigationNames[vk - 0x20]);
  if (vk >= '0' && vk <= '9') return std::string(1, static_cast<char>(vk));
  if (vk >= 'A' && vk <= 'Z') return std::string(1, static_cast<char>(vk));
  if (vk >= 0x60 && vk <= 0x69) return std::string(1, static_cast<char>('0' + vk - 0x60));
  if (vk >= 0x70 && vk <= 0x87) return std::string("F").append(std::to_string(vk - 0x70 + 1));
  return layout.KeyName(vk);
}

struct Prefix {
  std::string_view text;
  TShortCut modifier;
};

constexpr std::array<Prefix, 4> kPrefixes = {{
    {"Shift+", scShift},
    {"Ctrl+", scCtrl},
    {"^", scCtrl},
    {"Alt+", scAlt},
}};

}  // namespace

std::string ShortCutToText(TShortCut shortcut, const platform::IKeyboardLayout& layout) {
  const std::string name = KeyName(static_cast<std::uint8_t>(shortcut & 0xFF), layout);
  if (name.empty()) return {};
  std::string text;
  if (shortcut & scShift) text += "Shift+";
  if (shortcut & scCtrl) text += "Ctrl+";
  if (shortcut & scAlt) text += "Alt+";
  return text.append(name);
}

TShortCut TextToShortCut(std::string_view text, const platform::IKeyboardLayout& layout) {
  TShortCut modifiers = 0;
  for (bool stripped = true; stripped;) {
    stripped = false;
    for (const Prefix& prefix : kPrefixes) {
      // A prefix is stripped only when a key name follows it, so that a key
      // the layout calls "^" (German layouts) still reads back as that key.
      if (text.size() > prefix.text.size() && StartsWithNoCase(text, prefix.text)) {
        text.remove_prefix(prefix.text.size());
        modifiers |= prefix.modifier;
        stripped = true;
        break;
      }
    }
  }
  if (text.empty()) return 0;
  for (unsigned vk = 0x08; vk <= 0xFF; ++vk) {
    // Layouts name keys with any letter ("Ö" on a German one).
    if (text::EqualsFoldCase(KeyName(static_cast<std::uint8_t>(vk), layout), text)) {
      return static_cast<TShortCut>(modifiers | vk);
    }
  }
  return 0;
}

}  // namespace tindrel::settings
