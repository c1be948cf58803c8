// System-wide hot keys of the launcher window: the main hot key (id 183)
// and the entries' own hot keys (ids from 184 up, in the order the store
// lists them). A combination the system refuses (taken by another program,
// by the main hot key or by an earlier entry) is listed but never fires.
#pragma once

#include "settings/hot_key_text.h"

#include <windows.h>

#include <optional>
#include <vector>

namespace tindrel::win32 {

using settings::TShortCut;

class THotKeys {
 public:
  static constexpr int kHotKeyId = 183;

  explicit THotKeys(HWND window) noexcept : window_(window) {}
  THotKeys(const THotKeys&) = delete;
  THotKeys& operator=(const THotKeys&) = delete;
  ~THotKeys();

  // RegHotKey: registers the main hot key (nothing for 0).
  void RegHotKey(TShortCut shortcut);
  void UnregHotKey();
  // Whether the main hot key is registered: without it, only the tray icon
  // calls the window up.
  bool MainRegistered() const noexcept { return main_registered_; }

  // RegHotKeys: registers one id per shortcut, 184 up, after dropping the
  // earlier list.
  void RegHotKeys(const std::vector<TShortCut>& shortcuts);
  // UnregHotKeys: unregisters every listed id and forgets the list.
  void UnregHotKeys();

  // The shortcut an entry hot key id stands for; none for an unknown id.
  std::optional<TShortCut> ShortCutOf(int id) const;
  int EntryHotKeyCount() const noexcept { return static_cast<int>(entry_keys_.size()); }

  // The RegisterHotKey modifiers of a shortcut.
  static UINT Modifiers(TShortCut shortcut) noexcept;

 private:
  HWND window_;
  bool main_registered_ = false;
  std::vector<TShortCut> entry_keys_;  // FHotKeys: id 184 + index
};

}  // namespace tindrel::win32
