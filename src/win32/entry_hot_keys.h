// The entries' own hot keys, kept in step with the store: every stored hot
// key text is registered (THotKeys, ids from 184 up), and a hot key given,
// moved or cleared is written to its entry before the keys are registered
// again. The main hot key (id 183) is registered here too.
#pragma once

#include "index/file_data.h"
#include "settings/hot_key_text.h"
#include "win32/hot_keys.h"
#include "win32/main_window_services.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tindrel::win32 {

class TEntryHotKeys {
 public:
  using TTextToShortCut = std::function<settings::TShortCut(std::string_view text)>;
  using TShortCutToText = std::function<std::string(settings::TShortCut shortcut)>;

  TEntryHotKeys(HWND window, IEntryStore& store, TTextToShortCut text_to_shortcut,
                TShortCutToText shortcut_to_text);

  THotKeys& Keys() noexcept { return keys_; }

  void RegHotKey(settings::TShortCut shortcut) { keys_.RegHotKey(shortcut); }
  void UnregHotKey() { keys_.UnregHotKey(); }
  bool MainRegistered() const noexcept { return keys_.MainRegistered(); }
  // Registers the hot key of every stored entry that has one.
  void RegHotKeys();
  void UnregHotKeys() { keys_.UnregHotKeys(); }

  // The text of a shortcut; empty for a key without a name.
  std::string TextOf(settings::TShortCut shortcut) const;
  // The hot key text an entry hot key id stands for; none for any other id.
  std::optional<std::string> EntryHotKeyText(int id) const;
  // The stored entry holding the hot key.
  std::optional<index::TFileData> EntryOf(std::string_view hot_key) { return store_.GetByHotKey(hot_key); }

  // Gives the entry the hot key (empty text clears it), stores the entry and
  // registers the keys again.
  void SetHotKey(index::TFileData& entry, const std::string& hot_key);
  // Takes the hot key from every stored entry that has it and gives it to
  // `entry`, as SetHotKey does.
  void MoveHotKey(index::TFileData& entry, const std::string& hot_key);

 private:
  THotKeys keys_;
  IEntryStore& store_;
  TTextToShortCut text_to_shortcut_;
  TShortCutToText shortcut_to_text_;
};

}  // namespace tindrel::win32
