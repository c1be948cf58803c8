// The address-book contacts as entries of kind ftContact, kept in step with
// the address book while the program runs by watching the folder of its file.
//
// The address book writes its file several times for one save, and every
// write is a change report. A report therefore does not sync at once: it
// (re)starts a short settle countdown, and one sync runs when the reports
// have stopped for kSettleDelay.
#pragma once

#include "contacts/contact_entries.h"
#include "index/file_store.h"
#include "platform/address_book.h"
#include "platform/clock.h"
#include "platform/folder_watch.h"
#include "platform/locale_format.h"
#include "platform/registry_reader.h"
#include "platform/timer.h"
#include "settings/settings.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tindrel::contacts {

struct TWabSyncServices {
  platform::IAddressBookLibrary* library = nullptr;
  const platform::IRegistryReader* registry = nullptr;
  const platform::ILocaleFormat* locale = nullptr;
  const platform::IClock* clock = nullptr;
  platform::IFolderWatcher* watcher = nullptr;
  platform::ITimer* settle_timer = nullptr;
};

class TWabSync {
 public:
  // Quiet time after the last change report before the sync runs.
  static constexpr std::chrono::milliseconds kSettleDelay{1000};
  // Reports of the address-book folder: its files and folders changed.
  static constexpr platform::TShellNotifyEvents kNotifyEvents =
      platform::EventBit(platform::neUpdateDir) | platform::EventBit(platform::neUpdateItem);

  // `store` and `settings` must outlive the sync.
  TWabSync(index::TFileStore& store, const settings::TSettings& settings, TWabSyncServices services);
  TWabSync(const TWabSync&) = delete;
  TWabSync& operator=(const TWabSync&) = delete;
  // Stops watching and drops a countdown that runs.
  ~TWabSync();

  // Makes the ftContact entries match the address book. Without the library
  // or a readable book it changes nothing and says nothing (and returns
  // none); an error while reading a contact or writing ends it there and
  // goes on to the caller, the entries handled so far keeping their changes.
  std::optional<TContactSyncCounts> SyncWab();
  // The ftContact entries.
  std::vector<index::TFileData> GetWabItems();
  // When the switch is on and the address-book file is known, (re)starts the
  // watch on the file's folder. A folder that cannot be watched throws.
  void StartWatchWab();
  void StopWatchWab();
  bool Watching() const noexcept { return FWabNotify != nullptr; }
  // A change report: the sync runs once the reports settle.
  void OnWabNotify();

 private:
  index::TFileStore& store_;
  const settings::TSettings& settings_;
  TWabSyncServices services_;
  std::unique_ptr<platform::IFolderWatch> FWabNotify;
};

}  // namespace tindrel::contacts
