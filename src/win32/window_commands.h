// The commands of the tray menu, which the window's context menu offers too:
// each settings command flips one setting, saves the settings, sets its
// check mark and carries out its consequence; the index commands act on the
// store and the file index; Config runs the configuration dialog and exactly
// the re-indexing its changes require. An item is enabled when this program
// carries its command.
#pragma once

#include "settings/config_plan.h"
#include "win32/main_window_services.h"
#include "win32/system_integration.h"
#include "win32/tray_icon.h"
#include "win32/tray_menu.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tindrel::win32 {

// What the commands act on.
struct TCommandTargets {
  TCommandTargets(IWindowSettings& settings_port, IEntryStore& store_port, TTrayIcon& icon, HWND main_window)
      : settings(settings_port), store(store_port), tray_icon(icon), window(main_window) {}

  IWindowSettings& settings;
  IEntryStore& store;
  TTrayIcon& tray_icon;
  // The main window: it closes on Exit and owns the dialogs.
  HWND window = nullptr;
  std::function<std::string(std::string_view key)> GetString;
  // Shows the About box; empty when the program has none.
  std::function<void(HWND owner)> ShowAbout;
  // The stored rows changed: the list shows what is stored now.
  std::function<void()> RowsChanged;
  // Registers the main hot key again from the settings.
  std::function<void()> ReregisterHotKey;
  // The file index; null until the program has one.
  IIndexCommands* index = nullptr;
  // The contact syncs; null when the program has none.
  IContactCommands* contacts = nullptr;
  // Autostart, Send To and Explorer's verb; null when not registered.
  TSystemIntegration* integration = nullptr;
  // Shows the configuration dialog with these values; the edited values
  // when it was confirmed.
  std::function<std::optional<settings::TConfigInput>(const settings::TConfigInput& values)> RunConfigDialog;
  // Opens the user guide.
  std::function<void()> OpenHelp;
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
  // Writes the registrations that are switched on again, so a moved
  // program registers its new place.
  void RefreshRegistrations();

  // The configuration dialog and the work its changes require. Cached
  // becomes true once the first index has been committed.
  void DoConfig();

  // Runs a command; a command whose item is disabled, or an unknown number,
  // does nothing.
  void Run(UINT command);

 private:
  bool Carried(TMenuCommand command) const;
  void ToggleSetting(TSettingFlag flag, TMenuCommand item);
  void ClearType(index::TFileType type);
  void ToggleFolders(TSettingFlag flag, TMenuCommand item, int common_folder, int own_folder);
  void RegisterSendTo(bool on);
  void MarkCached();

  TCommandTargets targets_;
  TTrayMenu menu_;
};

}  // namespace tindrel::win32
