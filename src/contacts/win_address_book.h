// TWinAddressBook: reads the current user's Windows Address Book through the
// address-book library: the display names of the contacts of the personal
// address book (distribution lists skipped) and, for one contact, all of its
// properties as NAME=value texts. It only reads.
//
// The library is reached through a port (platform/address_book.h); what the
// reader hands on -- the names, which rows count, the texts of the values --
// is decided here.
#pragma once

#include "platform/address_book.h"
#include "platform/locale_format.h"
#include "platform/registry_reader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tindrel::contacts {

inline constexpr std::uint32_t MAPI_MAILUSER = 6;
inline constexpr std::uint32_t MAPI_DISTLIST = 8;

// Where the current user's address-book file is named (its default value).
inline constexpr std::string_view kWabFileNameKey = "Software\\Microsoft\\WAB\\WAB4\\Wab File Name";

class TWinAddressBook {
 public:
  TWinAddressBook(platform::IAddressBookLibrary& library, const platform::IRegistryReader& registry,
                  const platform::ILocaleFormat& locale)
      : library_(library), registry_(registry), locale_(locale) {}

  const std::string& fileName() const noexcept { return fFileName; }
  void setFileName(std::string file_name) { fFileName = std::move(file_name); }
  const std::vector<std::string>& contacts() const noexcept { return fContacts; }
  const std::vector<std::string>& properties() const noexcept { return fProperties; }

  // Sets fileName to the current user's address-book file, or empty text.
  void setToDefaultAddressBook();
  // Whether the library is loaded.
  bool connect() const { return library_.WabApiLoaded(); }
  // Opens the address book fileName and fills contacts. Throws when the
  // library is not loaded or any call fails.
  void loadFile();
  // Fills contacts from the open address book.
  void loadItems();
  // Fills properties with the NAME=value texts of the first contact whose
  // name equals `name` without regard to letter case; empty when none does.
  void getPropertiesOf(std::string_view name);

 private:
  platform::IAddressBookLibrary& library_;
  const platform::IRegistryReader& registry_;
  const platform::ILocaleFormat& locale_;
  std::unique_ptr<platform::IAddressBookFile> AddrBook;
  std::string fFileName;
  std::vector<std::string> fContacts;
  std::vector<std::string> fProperties;
  std::vector<std::vector<std::uint8_t>> fContactIds;  // one per name of fContacts
  // The first contact of each case-folded name, so a look-up by name costs
  // the same in a book of thousands.
  std::unordered_map<std::string, std::size_t> first_of_name_;
};

}  // namespace tindrel::contacts
