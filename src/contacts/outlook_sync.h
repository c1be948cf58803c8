// The contacts of Outlook's default contacts folder as entries of kind
// ftOutlook. While the program runs, a watch on the folder of Outlook's data
// file restarts a one-minute countdown at every report; the sync runs when
// the countdown ends, so a busy data file (mail arriving) costs one sync.
//
// A sync reads each contact from Outlook once: the automation calls cost far
// more than the index's, and a walk of the folder per entry would make a
// sync of a thousand contacts take minutes.
#pragma once

#include "contacts/contact_entries.h"
#include "index/file_store.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/folder_watch.h"
#include "platform/outlook.h"
#include "platform/shell_folders.h"
#include "platform/timer.h"
#include "settings/settings.h"

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace tindrel::contacts {

struct TOutlookSyncServices {
  platform::IOutlook* outlook = nullptr;
  const platform::ISpecialFolders* special = nullptr;
  const platform::IFileSystem* files = nullptr;
  const platform::IClock* clock = nullptr;
  platform::IFolderWatcher* watcher = nullptr;
  platform::ITimer* timerOutlook = nullptr;
};

class TOutlookSync {
 public:
  static constexpr std::chrono::milliseconds kTimerOutlookInterval{60000};
  static constexpr platform::TShellNotifyEvents kNotifyEvents =
      platform::EventBit(platform::neUpdateDir) | platform::EventBit(platform::neUpdateItem);
  static constexpr int CSIDL_LOCAL_APPDATA = 28;

  // `store` and `settings` must outlive the sync.
  TOutlookSync(index::TFileStore& store, const settings::TSettings& settings, TOutlookSyncServices services);
  TOutlookSync(const TOutlookSync&) = delete;
  TOutlookSync& operator=(const TOutlookSync&) = delete;
  // Stops watching and drops a countdown that runs.
  ~TOutlookSync();

  // Makes the ftOutlook entries match the contacts of the default contacts
  // folder; items that are no contacts (distribution lists) are passed
  // over. With Outlook absent it changes nothing and says nothing (and
  // returns none); an automation or database error goes on to the caller.
  std::optional<TContactSyncCounts> SyncOutlook();
  // The ftOutlook entries.
  std::vector<index::TFileData> GetOutlookItems();
  // When the switch is on, (re)starts the watch on the folder of Outlook's
  // data file. Outlook absent: nothing. A folder that cannot be watched throws.
  void StartWatchOutlook();
  void StopWatchOutlook();
  bool Watching() const noexcept { return FOutlookNotify != nullptr; }
  // A change report: the countdown starts afresh.
  void OnOutlookNotify();
  // The countdown ended: once, then the sync.
  void timerOutlookTimer();

 private:
  index::TFileStore& store_;
  const settings::TSettings& settings_;
  TOutlookSyncServices services_;
  std::unique_ptr<platform::IFolderWatch> FOutlookNotify;
};

}  // namespace tindrel::contacts
