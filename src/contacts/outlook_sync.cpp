/*
 * Copies Outlook's contacts into the index and repeats that when the folder of Outlook's data file
 * changes. StartWatchOutlook finds the folder and sets the watch; a report goes to
 * OnOutlookNotify, which restarts the timer, and the timer's end runs SyncOutlook. The watch and
 * the timer hold callbacks into this object, so both are stopped before it goes.
 */
#include "contacts/outlook_sync.h"

#include "contacts/contact_details.h"

#include <string>

namespace tindrel::contacts {

TOutlookSync::TOutlookSync(index::TFileStore& store, const settings::TSettings& settings,
                           TOutlookSyncServices services)
    : store_(store), settings_(settings), services_(services) {}

TOutlookSync::~TOutlookSync() {
  // The watch goes first: a report arriving after the timer's stop would start the countdown
  // again.
  StopWatchOutlook();
  services_.timerOutlook->Stop();
}

std::optional<TContactSyncCounts> TOutlookSync::SyncOutlook() {
  const std::unique_ptr<platform::IOutlookContacts> folder = services_.outlook->OpenContacts();
  if (!folder) return std::nullopt;
  std::vector<platform::TOutlookContact> contacts;
  const int count = folder->Count();
  // Outlook's collections count from 1. A passed-over item leaves no gap: if item 2 of 3 is no
  // contact, contacts[1] is item 3, and names[1] is built from the same element, so one index
  // serves both lists.
  for (int i = 1; i <= count; ++i) {
    if (std::optional<platform::TOutlookContact> contact = folder->Item(i)) contacts.push_back(std::move(*contact));
  }
  std::vector<std::string> names;
  names.reserve(contacts.size());
  for (const platform::TOutlookContact& contact : contacts) names.push_back(contact.FullName);
  return SyncContactEntries(store_, *services_.clock, index::ftOutlook, names,
                            [&](std::size_t i) { return OutlookContactDetails(contacts[i]); });
}

std::vector<index::TFileData> TOutlookSync::GetOutlookItems() { return store_.GetByType(index::ftOutlook); }

void TOutlookSync::StartWatchOutlook() {
  using TKind = platform::TOutlookDataFile::TKind;
  if (!settings_.AutoIndexOutlookContacts) return;
  const platform::TOutlookDataFile data = services_.outlook->FirstStoreFile();
  std::string folder;
  switch (data.kind) {
    // This return and those of the kUnknown case come before StopWatchOutlook, so a watch already
    // running stays as it is.
    case TKind::kAbsent: return;
    case TKind::kFile: folder = FolderOfFile(data.path); break;
    case TKind::kNoStore: break;
    case TKind::kUnknown: {
      const std::string app_data = services_.special->GetSpecialFolderPath(CSIDL_LOCAL_APPDATA);
      if (app_data.empty()) return;
      folder = app_data + "\\Microsoft\\Outlook";
      // The path is a guess at Outlook's usual place, so it is checked first; watching a folder
      // that cannot be watched throws.
      if (!services_.files->DirectoryExists(folder)) return;
      break;
    }
  }
  StopWatchOutlook();
  // A profile without a store (or a store file without a folder) has
  // nothing to watch.
  if (folder.empty()) return;
  const auto report = [this] { OnOutlookNotify(); };
  FOutlookNotify = services_.watcher->Watch(
      folder, kNotifyEvents,
      [report](platform::TShellNotifyEvent, const std::string&, const std::string&) { report(); },
      [report](const std::string&) { report(); });
}

void TOutlookSync::StopWatchOutlook() { FOutlookNotify.reset(); }

void TOutlookSync::OnOutlookNotify() {
  services_.timerOutlook->Restart(kTimerOutlookInterval, [this] { timerOutlookTimer(); });
}

void TOutlookSync::timerOutlookTimer() {
  // Stopped before the sync, so that one countdown gives one sync even when SyncOutlook throws.
  services_.timerOutlook->Stop();
  SyncOutlook();
}

}  // namespace tindrel::contacts
