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

class TContactSyncs {
 public:
  TContactSyncs() = default;
  TContactSyncs(const TContactSyncs&) = delete;
  TContactSyncs& operator=(const TContactSyncs&) = delete;

  // Once the store, the settings and the folder watcher are there; the
  // countdowns' errors go to `sink` (the exception report).
  void Start(const TContactSyncPorts& ports, win32::ExceptionSink sink);
  bool Started() const noexcept { return wab_.has_value(); }
  // Null before Start and after Stop.
  contacts::TWabSync* Wab() noexcept { return wab_ ? &*wab_ : nullptr; }
  contacts::TOutlookSync* Outlook() noexcept { return outlook_ ? &*outlook_ : nullptr; }
  // The watches and countdowns end; the store may go after this.
  void Stop() noexcept;

 private:
  win32::TWabApi wab_api_;
  win32::TWin32LocaleFormat locale_;
  win32::TOutlookAutomation outlook_automation_;
  std::optional<win32::TWindowTimer> settle_timer_;
  std::optional<win32::TWindowTimer> timerOutlook;
  std::optional<contacts::TWabSync> wab_;
  std::optional<contacts::TOutlookSync> outlook_;
};

}  // namespace tindrel::app
