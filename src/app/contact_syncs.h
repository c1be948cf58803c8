// The address-book and Outlook syncs of the resident program, with the
// Windows pieces they run on: the address-book library (looked up when this
// object is made, before the window exists, and released with it), Outlook
// by automation, the user's locale and the two countdowns on the
// user-interface thread.
#pragma once

#include "contacts/outlook_sync.h"
#include "contacts/wab_sync.h"
#include "index/file_store.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/folder_watch.h"
#include "platform/registry_reader.h"
#include "platform/shell_folders.h"
#include "settings/settings.h"
#include "win32/boundary.h"
#include "win32/locale_format.h"
#include "win32/main_window_services.h"
#include "win32/outlook_automation.h"
#include "win32/wab_api.h"
#include "win32/window_timer.h"

#include <optional>

namespace tindrel::app {

struct TContactSyncPorts {
  index::TFileStore* store = nullptr;
  const settings::TSettings* settings = nullptr;
  const platform::IClock* clock = nullptr;
  platform::IFolderWatcher* watcher = nullptr;
  const platform::IRegistryReader* registry = nullptr;
  const platform::ISpecialFolders* special = nullptr;
  const platform::IFileSystem* files = nullptr;
};

// The window's contact commands, until Start failing with a clear error.
class TContactSyncs final : public win32::IContactCommands {
 public:
  TContactSyncs() = default;
  TContactSyncs(const TContactSyncs&) = delete;
  TContactSyncs& operator=(const TContactSyncs&) = delete;

  // Once the store, the settings and the folder watcher are there; the
  // countdowns' errors go to `sink` (the exception report).
  void Start(const TContactSyncPorts& ports, win32::ExceptionSink sink);
  // The watches and countdowns end; the store may go after this.
  void Stop() noexcept;

  void SyncWab() override { GetWab().SyncWab(); }
  void StartWatchWab() override { GetWab().StartWatchWab(); }
  void StopWatchWab() override { GetWab().StopWatchWab(); }
  void SyncOutlook() override { GetOutlook().SyncOutlook(); }
  void StartWatchOutlook() override { GetOutlook().StartWatchOutlook(); }
  void StopWatchOutlook() override { GetOutlook().StopWatchOutlook(); }

 private:
  contacts::TWabSync& GetWab();
  contacts::TOutlookSync& GetOutlook();

  win32::TWabApi wab_api_;
  win32::TWin32LocaleFormat locale_;
  win32::TOutlookAutomation outlook_automation_;
  std::optional<win32::TWindowTimer> settle_timer_;
  std::optional<win32::TWindowTimer> timerOutlook;
  std::optional<contacts::TWabSync> wab_;
  std::optional<contacts::TOutlookSync> outlook_;
};

}  // namespace tindrel::app
