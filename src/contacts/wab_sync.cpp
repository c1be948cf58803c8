#include "contacts/wab_sync.h"

#include "contacts/contact_details.h"
#include "contacts/win_address_book.h"

namespace tindrel::contacts {

TWabSync::TWabSync(index::TFileStore& store, const settings::TSettings& settings, TWabSyncServices services)
    : store_(store), settings_(settings), services_(services) {}

TWabSync::~TWabSync() {
  StopWatchWab();
  services_.settle_timer->Stop();
}

std::optional<TContactSyncCounts> TWabSync::SyncWab() {
  TWinAddressBook book(*services_.library, *services_.registry, *services_.locale);
  book.setToDefaultAddressBook();
  try {
    book.loadFile();
  } catch (...) {
    // No library, no file or an unreadable one: the index stays as it is.
    return std::nullopt;
  }
  const std::vector<std::string> names = book.contacts();
  return SyncContactEntries(store_, *services_.clock, index::ftContact, names, [&](std::size_t i) {
    book.getPropertiesOf(names[i]);
    return WabContactDetails(book.properties());
  });
}

std::vector<index::TFileData> TWabSync::GetWabItems() { return store_.GetByType(index::ftContact); }

void TWabSync::StartWatchWab() {
  if (!settings_.AutoIndexWindowsAddressBook) return;
  TWinAddressBook book(*services_.library, *services_.registry, *services_.locale);
  book.setToDefaultAddressBook();
  // Without a known file a watch that runs is left running.
  if (book.fileName().empty()) return;
  StopWatchWab();
  const auto report = [this] { OnWabNotify(); };
  FWabNotify = services_.watcher->Watch(
      FolderOfFile(book.fileName()), kNotifyEvents,
      [report](platform::TShellNotifyEvent, const std::string&, const std::string&) { report(); },
      // Lost reports may have been changes of the book: sync as for one.
      [report](const std::string&) { report(); });
}

void TWabSync::StopWatchWab() { FWabNotify.reset(); }

void TWabSync::OnWabNotify() {
  services_.settle_timer->Restart(kSettleDelay, [this] {
    services_.settle_timer->Stop();
    SyncWab();
  });
}

}  // namespace tindrel::contacts
