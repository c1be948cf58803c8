/*
 * Translates between hot key texts in the store and shortcuts registered with the system. Changes
 * go to the store first, and RegHotKeys then reads the whole set back from it, so the store
 * decides what is registered.
 */
#include "win32/entry_hot_keys.h"

namespace tindrel::win32 {

TEntryHotKeys::TEntryHotKeys(HWND window, IEntryStore& store, TTextToShortCut text_to_shortcut,
                             TShortCutToText shortcut_to_text)
    : keys_(window),
      store_(store),
      text_to_shortcut_(std::move(text_to_shortcut)),
      shortcut_to_text_(std::move(shortcut_to_text)) {}

void TEntryHotKeys::RegHotKeys() {
  std::vector<settings::TShortCut> shortcuts;
  // Without a converter the list stays empty, but it is still passed on.
  if (text_to_shortcut_) {
    for (const std::string& text : store_.StoredHotKeys()) shortcuts.push_back(text_to_shortcut_(text));
  }
  keys_.RegHotKeys(shortcuts);
}

std::string TEntryHotKeys::TextOf(settings::TShortCut shortcut) const {
  return shortcut_to_text_ ? shortcut_to_text_(shortcut) : std::string();
}

std::optional<std::string> TEntryHotKeys::EntryHotKeyText(int id) const {
  const std::optional<settings::TShortCut> shortcut = keys_.ShortCutOf(id);
  if (!shortcut) return std::nullopt;
  std::string text = TextOf(*shortcut);
  // A shortcut without a name counts as no hot key text.
  if (text.empty()) return std::nullopt;
  return text;
}

void TEntryHotKeys::SetHotKey(index::TFileData& entry, const std::string& hot_key) {
  entry.HotKey = hot_key;
  store_.Update(entry);
  RegHotKeys();
}

void TEntryHotKeys::MoveHotKey(index::TFileData& entry, const std::string& hot_key) {
  // Must come before SetHotKey, or it would take the key from `entry` too.
  store_.DeleteHotKey(hot_key);
  SetHotKey(entry, hot_key);
}

}  // namespace tindrel::win32
