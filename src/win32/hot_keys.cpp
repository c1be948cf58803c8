/*
 * Registers a window's global key combinations with Windows and maps a fired id back to its
 * shortcut. The main key is tracked by a flag, the entries by a list whose positions determine
 * their ids. The destructor releases both.
 */
#include "win32/hot_keys.h"

namespace tindrel::win32 {

THotKeys::~THotKeys() {
  UnregHotKey();
  UnregHotKeys();
}

UINT THotKeys::Modifiers(TShortCut shortcut) noexcept {
  UINT modifiers = 0;
  if (shortcut & settings::scShift) modifiers |= MOD_SHIFT;
  if (shortcut & settings::scCtrl) modifiers |= MOD_CONTROL;
  if (shortcut & settings::scAlt) modifiers |= MOD_ALT;
  return modifiers;
}

void THotKeys::RegHotKey(TShortCut shortcut) {
  if (shortcut == 0) return;
  // A refused combination is silently left unregistered.
  main_registered_ = ::RegisterHotKey(window_, kHotKeyId, Modifiers(shortcut), shortcut & 0xFF) != FALSE;
}

void THotKeys::UnregHotKey() {
  if (!main_registered_) return;
  ::UnregisterHotKey(window_, kHotKeyId);
  main_registered_ = false;
}

void THotKeys::RegHotKeys(const std::vector<TShortCut>& shortcuts) {
  UnregHotKeys();
  int id = kHotKeyId;
  for (const TShortCut shortcut : shortcuts) {
    ++id;
    if (shortcut != 0) ::RegisterHotKey(window_, id, Modifiers(shortcut), shortcut & 0xFF);
    // Pushed even when zero or refused, so position and id stay in step: the third shortcut is
    // index 2, id 186.
    entry_keys_.push_back(shortcut);
  }
}

void THotKeys::UnregHotKeys() {
  for (int i = 0; i < EntryHotKeyCount(); ++i) ::UnregisterHotKey(window_, kHotKeyId + 1 + i);
  entry_keys_.clear();
}

std::optional<TShortCut> THotKeys::ShortCutOf(int id) const {
  // Id 184 gives index 0; the main key's 183 gives -1 and so no shortcut.
  const int index = id - kHotKeyId - 1;
  if (index < 0 || index >= EntryHotKeyCount()) return std::nullopt;
  return entry_keys_[static_cast<size_t>(index)];
}

}  // namespace tindrel::win32
