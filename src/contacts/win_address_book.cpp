/*
 * Reads the address book's rows into a list of names and a case-folded index of them, through
 * which a name leads back to the entry id that its properties are read by.
 */
#include "contacts/win_address_book.h"

#include "contacts/prop_value_text.h"
#include "text/case_fold.h"

namespace tindrel::contacts {

void TWinAddressBook::setToDefaultAddressBook() {
  fFileName = registry_.DefaultValue(platform::RegistryRoot::CurrentUser, kWabFileNameKey).value_or("");
}

void TWinAddressBook::loadFile() {
  // If Open throws, AddrBook stays null while the names of the earlier load remain;
  // getPropertiesOf tests for that null.
  AddrBook.reset();
  AddrBook = library_.Open(fFileName);
  loadItems();
}

void TWinAddressBook::loadItems() {
  std::vector<platform::TAddressBookRow> rows = AddrBook->ContentsRows();
  fContacts.clear();
  fContactIds.clear();
  first_of_name_.clear();
  for (platform::TAddressBookRow& row : rows) {
    if (row.object_type != MAPI_MAILUSER) continue;
    fContacts.push_back(SPropValueToStr(row.display_name, locale_));
    fContactIds.push_back(std::move(row.entry_id));
    // try_emplace keeps the earlier position: with rows Ann, Bob, ANN the shared key stays at 0,
    // so looking up ANN reads Ann's properties.
    first_of_name_.try_emplace(text::FoldCase(fContacts.back()), fContacts.size() - 1);
  }
}

void TWinAddressBook::getPropertiesOf(std::string_view name) {
  fProperties.clear();
  const auto found = first_of_name_.find(text::FoldCase(name));
  if (found == first_of_name_.end() || !AddrBook || fContactIds[found->second].empty()) return;
  for (const platform::TPropValue& value : AddrBook->GetProps(fContactIds[found->second])) {
    std::string text = SPropValueToTypeStr(value);
    text.append("=").append(SPropValueToStr(value, locale_));
    fProperties.push_back(std::move(text));
  }
}

}  // namespace tindrel::contacts
