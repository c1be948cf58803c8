// The resident program: builds the subsystems, wires them into the main
// window in one place and runs the start-up and shut-down sequences in their
// order. A step that throws is reported through the exception report; the
// steps after it do not run and the program stays up with what was set up.
#pragma once

#include "app/contact_syncs.h"
#include "app/entry_search.h"
#include "app/index_sync.h"
#include "app/later_steps.h"
#include "app/search_snapshot.h"
#include "app/wiring.h"
#include "index/file_store.h"
#include "index/open_index.h"
#include "indexing/file_indexer.h"
#include "pinyin/polyphone.h"
#include "search/incremental_search.h"
#include "search/launcher.h"
#include "search/search_index.h"
#include "settings/config_plan.h"
#include "settings/config_store.h"
#include "settings/settings.h"
#include "settings/utility.h"
#include "win32/ansi_code_page.h"
#include "win32/exception_trace.h"
#include "win32/fault_report.h"
#include "win32/file_system.h"
#include "win32/file_version.h"
#include "win32/handles.h"
#include "win32/icon_thread.h"
#include "win32/info_thread.h"
#include "win32/keyboard_layout.h"
#include "win32/main_window.h"
#include "win32/registry.h"
#include "win32/registry_reader.h"
#include "win32/owner_queue.h"
#include "win32/shell_execute.h"
#include "win32/shell_notify.h"
#include "win32/shell_folders.h"
#include "win32/shortcut_reader.h"
#include "win32/system_clock.h"
#include "win32/system_info.h"
#include "win32/system_integration.h"
#include "win32/update_thread.h"
#include "win32/wide.h"
#include "win32/win_http.h"
#include "win32/window_timer.h"

#include <windows.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace tindrel::app {

// The window's view of the settings: TSettings in memory, written through
// the settings file.
class TWindowSettings : public win32::IWindowSettings {
 public:
  TWindowSettings(settings::TSettings& values, std::optional<settings::TConfigStore>& store,
                  std::optional<settings::TUtility>& utility, const platform::IKeyboardLayout& layout)
      : values_(values), store_(store), utility_(utility), layout_(layout) {}

  bool Flag(win32::TSettingFlag flag) const override;
  void SetFlag(win32::TSettingFlag flag, bool value) override;
  std::string SearchEngine() const override { return values_.SearchEngine; }
  void SetSearchEngine(std::string_view engine) override { values_.SearchEngine = engine; }
  std::int32_t LanguageId() const override { return values_.LanguageId; }
  void SetLanguageId(std::int32_t language_id) override;
  std::uint16_t HotKey() const override { return values_.HotKey; }
  void SaveConfig() override;
  settings::TConfigInput ConfigInput() const override { return settings::ConfigInputOf(values_); }
  settings::TConfigPlan ApplyConfig(const settings::TConfigInput& input) override {
    return settings::ApplyConfig(values_, input);
  }
  bool Cached() const override { return values_.Cached; }
  void SetCached(bool cached) override { values_.Cached = cached; }
  std::string HelpHost() const override { return values_.Hosts.HelpHost; }

 private:
  bool& FlagField(win32::TSettingFlag flag) const;

  settings::TSettings& values_;
  std::optional<settings::TConfigStore>& store_;
  std::optional<settings::TUtility>& utility_;
  const platform::IKeyboardLayout& layout_;
};

class TApplication {
 public:
  explicit TApplication(HINSTANCE instance);
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;
  ~TApplication();

  // The start-up sequence after the window exists.
  void Start();
  // The message loop; then the shut-down sequence. Returns the exit code.
  int Run();

 private:
  win32::TFormMainServices Services();
  std::string GetString(std::string_view key) const;
  // Shows the tray icon when start-up failed or the main hot key is not
  // registered: the user can always reach the program.
  void KeepReachable(bool started);
  // Tells the user that the index file was no index and where it went.
  void ReportIndexKeptAside(const index::TKeptAside& kept);
  std::wstring SupportEmail() const;
  void ShowFaultReport(const std::string& report) const;
  // The start-up steps after the first answer, in their order.
  std::vector<TLaterSteps::TStep> LaterSteps();
  // The file index over the open store (start-up, after the settings).
  void StartIndexer();
  // Once the background load has finished: the in-memory search takes over.
  void InstallIndex();
  // While hidden: writes the search's snapshot when it is stale.
  void SaveIndexSnapshot();
  void Stop();

  std::filesystem::path program_;
  // The polyphone words, read before the window exists and shared read-only
  // by every spelling of a name.
  pinyin::PolyPhone polyphone_;
  win32::ComApartment apartment_;
  win32::TExceptionTracking tracking_;  // on first, off last: it covers every other step
  // A processor fault shows its report, then the process ends.
  win32::TFaultReporting fault_reporting_{[this](const std::string& report) { ShowFaultReport(report); }};
  win32::TWin32AnsiCodePage ansi_;
  win32::TWin32SystemInfo system_;
  win32::TWin32KeyboardLayout layout_;
  win32::TWin32FileVersion file_version_;
  win32::TSystemClock clock_;
  win32::TShortcutReader shortcuts_;
  win32::TRegistry registry_;
  win32::TRegistryReader registry_reader_;
  win32::TShellExecute shell_;
  win32::TWinHttpClient http_;

  std::optional<settings::TConfigStore> config_;
  settings::TSettings settings_;
  std::optional<settings::TUtility> utility_;
  TWindowSettings window_settings_{settings_, config_, utility_, layout_};
  // Per user: the Run value, Send To and Explorer's verb in the current language.
  win32::TSystemIntegration integration_{program_, [this] { return win32::Widen(GetString("ExplorerContextMenu")); }};

  win32::TFileSystem files_;
  std::optional<index::TFileStore> store_;  // open from the first start-up step to after the writers stop
  std::optional<index::TKeptAside> index_kept_aside_;
  search::TSearchIndex search_index_;
  std::optional<double> decay_now_;  // when the daily decay was found due
  // Read from the program's start; the load takes it once the index is open.
  std::optional<TSnapshotReadAhead> snapshot_ahead_;
  std::optional<TIndexSync> index_sync_;  // listens to store_ while both exist
  TStoreRows rows_{TOpenStore(store_)};
  TEntrySearch in_memory_search_{search_index_, rows_, files_};
  TStartingSearch search_{in_memory_search_, index_sync_, TOpenStore(store_)};
  TWindowStore window_store_{TOpenStore(store_)};
  TLaunchStore launch_store_{TOpenStore(store_)};
  TLaunchSettings launch_settings_{settings_};
  search::TLauncher launcher_{shell_, files_, launch_store_, launch_settings_, registry_reader_, clock_};

  std::unique_ptr<win32::TFormMain> form_;
  win32::TSpecialFolders special_folders_;
  std::optional<win32::TFolderWatcher> folder_watcher_;
  std::optional<win32::TOwnerQueue> owner_queue_;
  // Its watchers report to the window's thread; it goes before the store.
  std::optional<indexing::TFileIndexer> indexer_;
  TWindowIndex window_index_{indexer_};
  // The address-book library is looked up as this is made, before the window.
  TContactSyncs contacts_;
  // Started once the window it serves exists; stopped first at shut-down, before anything it reaches goes.
  std::optional<win32::TIconThread> icon_thread_;
  std::optional<win32::TInfoThread> info_thread_;
  // The update check, when the setting asks for it and a host is set.
  std::optional<win32::TUpdateThread> update_thread_;
  // The start-up steps still to run once the window answers.
  std::optional<win32::TWindowTimer> later_timer_;
  std::optional<TLaterSteps> later_steps_;
};

}  // namespace tindrel::app
