// Outlook through its automation interface, as the contacts sync reads it.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace tindrel::platform {

// The fields of a contact the index takes.
struct TOutlookContact {
  std::string FullName;
  std::string Email1Address;
  std::string MobileTelephoneNumber;
  std::string BusinessTelephoneNumber;
  std::string HomeTelephoneNumber;
  std::string BusinessFaxNumber;
  std::string HomeFaxNumber;
  std::string PrimaryTelephoneNumber;

  friend bool operator==(const TOutlookContact&, const TOutlookContact&) = default;
};

// The default contacts folder of a connected Outlook. Automation failures throw.
class IOutlookContacts {
 public:
  virtual ~IOutlookContacts() = default;
  virtual int Count() = 0;
  // The item at a 1-based index; none when it is no contact (a distribution list).
  virtual std::optional<TOutlookContact> Item(int index) = 0;
};

// Where Outlook keeps its data, as the first store of the MAPI namespace says.
struct TOutlookDataFile {
  enum class TKind {
    kAbsent,   // Outlook is not there or does not start
    kNoStore,  // the namespace lists no store
    kUnknown,  // asking for the stores or the file path failed
    kFile,     // `path` is the first store's file
  };
  TKind kind = TKind::kAbsent;
  std::string path;
};

class IOutlook {
 public:
  virtual ~IOutlook() = default;
  // Attaches to a running Outlook or starts one, and opens the default
  // contacts folder. None when Outlook is absent or cannot be started or
  // connected; automation failures after the connection throw.
  virtual std::unique_ptr<IOutlookContacts> OpenContacts() = 0;
  // The first store's file. Throws when the namespace cannot be had.
  virtual TOutlookDataFile FirstStoreFile() = 0;
};

}  // namespace tindrel::platform
