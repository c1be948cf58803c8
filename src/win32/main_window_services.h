// What the launcher window asks of the rest of the program. The application
// wires the real subsystems in one place (src/app); window tests hand in
// fakes. The search, the store, the launcher, the settings and the file
// system are always there; an empty function means that part of the program
// is not there, and what depends on it does nothing.
#pragma once

#include "index/file_data.h"
#include "platform/file_system.h"
#include "search/classify.h"
#include "search/launcher.h"
#include "settings/config_plan.h"
#include "settings/hot_key_text.h"
#include "win32/icon_thread.h"
#include "win32/system_integration.h"
#include "win32/info_panel.h"

#include <windows.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tindrel::win32 {

// The icon at the left of the edit line when no row is selected.
using search::TEditIcon;

// The search behind the edit line.
class IEntrySearch {
 public:
  virtual ~IEntrySearch() = default;
  // The best stored entries holding every typed word, best first.
  virtual std::vector<index::TFileData> SearchFile(std::string_view text) = 0;
  // The contents of the folder a typed path names; none when the folder does
  // not exist (the list then keeps its rows).
  virtual std::optional<std::vector<index::TFileData>> SearchDir(std::string_view dir) = 0;
  // Whether the text, as typed, is a folder path.
  virtual bool IsDir(std::string_view text) = 0;
  // The edit icon for the typed text.
  virtual TEditIcon EditIconFor(std::string_view text) = 0;
};

// The index store, as far as the window writes it.
class IEntryStore {
 public:
  virtual ~IEntryStore() = default;
  // Every non-empty stored hot key text, in the table's order.
  virtual std::vector<std::string> StoredHotKeys() = 0;
  virtual std::optional<index::TFileData> GetByHotKey(std::string_view hot_key) = 0;
  // Takes the hot key away from every entry that has it.
  virtual void DeleteHotKey(std::string_view hot_key) = 0;
  virtual void Update(index::TFileData& entry) = 0;
  virtual void Delete(std::int32_t file_id) = 0;
  virtual void DeleteByType(index::TFileType type) = 0;
  // Gives back the memory the store keeps for pages it has read or written.
  virtual void ReleaseMemory() noexcept = 0;
};

// Modifier keys held at a launch.
using search::TShiftFlag;
using search::ssShift;
using search::ssAlt;
using search::ssCtrl;

// The settings the tray menu shows as check marks and changes.
enum class TSettingFlag {
  AutoStart,
  SendTo,
  ShowTrayIcon,
  CheckForUpdate,
  AutoIndexWindowsAddressBook,
  AutoIndexOutlookContacts,
  AutoIndexAllPrograms,
  AutoIndexDesktop,
  AutoIndexAdministrativeTools,
  AutoIndexFavorites,
};

// The file index's upkeep, as the commands and the configuration dialog ask
// for it.
class IIndexCommands {
 public:
  virtual ~IIndexCommands() = default;
  // The full reindex of the include folders and the special folders, which
  // also starts the watch. `committed` runs on this thread once the new
  // index is in place; empty for none.
  virtual void UpdateFilter(std::function<void()> committed) = 0;
  // Indexes the shortcuts of one special folder (a CSIDL number).
  virtual void UpdateShortcutsInSpecialFolder(int csidl) = 0;
  virtual void StartWatch() = 0;
  virtual void StopWatch() = 0;
};

// The contact syncs as the window's commands use them.
class IContactCommands {
 public:
  virtual ~IContactCommands() = default;
  virtual void SyncWab() = 0;
  virtual void StartWatchWab() = 0;
  virtual void StopWatchWab() = 0;
  virtual void SyncOutlook() = 0;
  virtual void StartWatchOutlook() = 0;
  virtual void StopWatchOutlook() = 0;
};

class IWindowSettings {
 public:
  virtual ~IWindowSettings() = default;
  virtual bool Flag(TSettingFlag flag) const = 0;
  virtual void SetFlag(TSettingFlag flag, bool value) = 0;
  virtual std::string SearchEngine() const = 0;
  virtual void SetSearchEngine(std::string_view engine) = 0;
  virtual std::int32_t LanguageId() const = 0;
  virtual void SetLanguageId(std::int32_t language_id) = 0;
  // The main hot key as a shortcut value (0: none).
  virtual std::uint16_t HotKey() const = 0;
  // What the configuration dialog edits, and taking its confirmed values:
  // the re-indexing they require.
  virtual settings::TConfigInput ConfigInput() const = 0;
  virtual settings::TConfigPlan ApplyConfig(const settings::TConfigInput& input) = 0;
  // Whether a first index was built.
  virtual bool Cached() const = 0;
  virtual void SetCached(bool cached) = 0;
  // The host of the online user guide; empty for the guide the program carries.
  virtual std::string HelpHost() const = 0;
  // Writes every setting to the settings file.
  virtual void SaveConfig() = 0;
};

struct TFormMainServices {
  TFormMainServices(IEntrySearch& search_port, IEntryStore& store_port, search::IEntryLauncher& launcher_port,
                    IWindowSettings& settings_port, const platform::IFileSystem& file_system)
      : search(search_port), store(store_port), launcher(launcher_port), settings(settings_port), files(file_system) {}

  IEntrySearch& search;
  IEntryStore& store;
  search::IEntryLauncher& launcher;
  IWindowSettings& settings;
  // Files and folders, for the completion of typed paths.
  const platform::IFileSystem& files;
  // The text of a key in the current language.
  std::function<std::string(std::string_view key)> GetString;
  // Hot key text and shortcut values.
  std::function<settings::TShortCut(std::string_view text)> TextToShortCut;
  std::function<std::string(settings::TShortCut shortcut)> ShortCutToText;
  // Now, local time, as days since 1899-12-30 (the entries' VisitTime scale).
  std::function<double()> Now;
  // Brings the search up to date with what other processes stored, before
  // the window shows; true when the stored rows changed.
  std::function<bool()> RefreshIndex;
  // The window is hidden: the search may write its snapshot now, before
  // the trim gives its pages back.
  std::function<void()> SaveIndexSnapshot;
  // Asks for the shell icon of a file or folder row.
  std::function<void(TIconRequest request)> RequestIcon;
  // The shell icons loaded since the last call (on TFormMain::kIconMessage).
  std::function<std::vector<TLoadedIcon>()> TakeLoadedIcons;
  // The window is hidden: the icons asked for are the last for a while.
  std::function<void()> RestIcons;
  // The information panel's lookups.
  TInfoPanelServices info;
  // Shows the exception report; returns true when the user chose to close the program.
  std::function<bool(std::exception_ptr error)> ReportException;
  // Shows the About box, owned by the given window.
  std::function<void(HWND owner)> ShowAbout;
  // The file index; null until the program has one.
  IIndexCommands* index = nullptr;
  // The contact syncs; null when the program has none.
  IContactCommands* contacts = nullptr;
  // Autostart, Send To and Explorer's verb; null when not registered.
  TSystemIntegration* integration = nullptr;
  // Opens an address or a file with the shell (the user guide); empty for
  // the shell's default handler.
  std::function<void(const std::wstring& address)> OpenAddress;
  // Shows a context menu at a screen point and returns the chosen number,
  // 0 for none; empty for the system's popup menu.
  std::function<UINT(HMENU menu, POINT screen)> TrackContextMenu;
  // Runs the configuration dialog; empty for TFormConfig.
  std::function<std::optional<settings::TConfigInput>(const settings::TConfigInput& values)> RunConfigDialog;
};

}  // namespace tindrel::win32
