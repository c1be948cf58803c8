// Outlook reached by name through its automation interface
// ("Outlook.Application", late-bound IDispatch calls), so the program needs
// no Outlook at build time and does nothing when there is none.
//
// A sync reads each contact once: the folder's Items collection is asked for
// once, then per contact the item, its contact interface and the eight
// fields; the member numbers of the fields are looked up once per sync.
#pragma once

#include "platform/outlook.h"

namespace tindrel::win32 {

class TOutlookAutomation final : public platform::IOutlook {
 public:
  static constexpr const wchar_t* kProgId = L"Outlook.Application";
  static constexpr long olFolderContacts = 10;

  std::unique_ptr<platform::IOutlookContacts> OpenContacts() override;
  platform::TOutlookDataFile FirstStoreFile() override;
};

}  // namespace tindrel::win32
