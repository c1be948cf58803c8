// The Windows Address Book as the contacts reader needs it: the library that
// opens an address-book file, the rows of its personal address book and the
// properties of one entry. Values come in a portable form; turning them into
// the texts the index keeps is the core's work (contacts/prop_value_text.h).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tindrel::platform {

// One property: its tag (identifier in the upper 16 bits, type in the lower)
// and its value. Which member holds the value follows the type.
struct TPropValue {
  std::uint32_t ulPropTag = 0;
  // Numbers, Booleans, error codes, floats and file times: the value's own
  // bits (a 16-bit value in the low 16 bits, a float's 32 bits in the low 32).
  std::uint64_t bits = 0;
  std::string text;                 // 8-bit and Unicode text, as UTF-8
  std::vector<std::uint8_t> bytes;  // binary

  friend bool operator==(const TPropValue&, const TPropValue&) = default;
};

// One row of the personal address book's contents table.
struct TAddressBookRow {
  TPropValue display_name;
  std::uint32_t object_type = 0;  // MAPI_MAILUSER 6, MAPI_DISTLIST 8, ...
  std::vector<std::uint8_t> entry_id;
};

// An open address book. Every failing call of the library throws an error
// carrying its result code.
class IAddressBookFile {
 public:
  virtual ~IAddressBookFile() = default;
  // The rows of the personal address book's contents table, in table order.
  virtual std::vector<TAddressBookRow> ContentsRows() = 0;
  // Every property of the entry, in the order the library gives them.
  virtual std::vector<TPropValue> GetProps(std::span<const std::uint8_t> entry_id) = 0;
};

class IAddressBookLibrary {
 public:
  virtual ~IAddressBookLibrary() = default;
  // Whether the library is loaded with both of its entry points.
  virtual bool WabApiLoaded() const = 0;
  // Opens the address-book file; throws when the library is not loaded or
  // refuses.
  virtual std::unique_ptr<IAddressBookFile> Open(std::string_view file_name) = 0;
};

}  // namespace tindrel::platform
