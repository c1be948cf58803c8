// The commands of the tray menu, which the window's context menu offers too:
// each settings command flips one setting, saves the settings, sets its
// check mark and carries out its consequence; the index commands act on the
// store. An item is enabled when this program carries its command.
#pragma once

#include "win32/main_window_services.h"
#include "win32/tray_icon.h"
#include "win32/tray_menu.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tindrel::win32 {

// What the commands act on.
struct TCommandTargets {
  IWindowSettings& settings;
  IEntryStore& store;
  TTrayIcon& tray_icon;
  // The main window: it closes on Exit and owns the About box.
  HWND window = nullptr;
  std::function<std::string(std::string_view key)> GetString;
  // Shows the About box; empty when the program has none.
  std::function<void(HWND owner)> ShowAbout;
  // The stored rows changed: the list shows what is stored now.
  std::function<void()> RowsChanged;
};

class TWindowCommands {
 public:
  explicit TWindowCommands(TCommandTargets targets);

  TTrayMenu& Menu() noexcept { return menu_; }
  const TTrayMenu& Menu() const noexcept { return menu_; }

  // The captions in the current language.
  void LoadString();
  // The check marks from the settings, and the tray icon shown or not.
  void ApplySettingMarks();
  void CheckSearchEngineMenu(std::string_view search_engine);
  void CheckLanguageMenu(std::int32_t language_id);
  void RefreshAutoIndexMenus();

  // Runs a command; a command whose item is disabled, or an unknown number,
  // does nothing.
  void Run(UINT command);

 private:
  bool Carried(TMenuCommand command) const;
  void ToggleSetting(TSettingFlag flag, TMenuCommand item);
  void ClearType(index::TFileType type);

  TCommandTargets targets_;
  TTrayMenu menu_;
};

}  // namespace tindrel::win32
