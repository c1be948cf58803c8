/*
 * Reads the Windows Address Book through its own library, which is found in the registry and
 * loaded at run time. LoadWabApi must succeed before Open, which returns a TWabFile over the
 * opened book. ContentsRows lists the entries of the personal address book, and the entry_id of a
 * row is what GetProps takes to read that entry in full. Memory the library hands out goes back
 * through IWABObject::FreeBuffer, which WabBuffer and RowSet see to, also when an exception
 * passes. Callers get copies that do not depend on that memory.
 */
#include "win32/wab_api.h"

#include "win32/error.h"
#include "win32/wide.h"

#include <wabdefs.h>
#include <wabapi.h>
#include <wabiab.h>
#include <wabtags.h>
#include <wabcode.h>

#include <bit>
#include <utility>
#include <vector>

namespace tindrel::win32 {
namespace {

// The library asked for Unicode text and does not give it.
constexpr HRESULT kBadCharWidth = static_cast<HRESULT>(0x80040103);

// PR_DISPLAY_NAME, PR_EMAIL_ADDRESS, PR_PERSONAL_HOME_PAGE, PR_ENTRYID,
// PR_OBJECT_TYPE; only the first, fourth and fifth are read.
SizedSPropTagArray(5, TableColumns) = {5, {0x3001001E, 0x3003001E, 0x3A50001E, 0x0FFF0102, 0x0FFE0003}};
// The same columns in the same order, with the text tags ending in 001F (PT_UNICODE) instead of
// 001E (PT_STRING8). ContentsRows reads both sets by index, so a change of order must be made in
// both and there.
SizedSPropTagArray(5, TableColumnsW) = {5, {0x3001001F, 0x3003001F, 0x3A50001F, 0x0FFF0102, 0x0FFE0003}};

// Converts text of the system's ANSI code page. Null, empty and unconvertible text all give an
// empty string.
std::string FromAnsi(const char* text) {
  if (text == nullptr || *text == 0) return {};
  const int length = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
  // With -1 as the input length the count includes the terminator: "abc" gives 4, and the string
  // is cut back to 3.
  wide.resize(static_cast<std::size_t>(length - 1));
  return Narrow(wide);
}

// The library's file name parameter is 8-bit text: a name the code page
// cannot carry is handed over in its short form.
std::string ToAnsiPath(std::string_view file_name) {
  std::wstring wide = Widen(file_name);
  // Measures first, then converts. The measuring call also sets `lost` when a character had to be
  // replaced by a default one. A failed measurement (0) still makes a string of one character, so
  // that taking off the terminator leaves it empty.
  const auto convert = [](const std::wstring& text, BOOL* lost) {
    const int length =
        ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, lost);
    std::string ansi(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, ansi.data(), length, nullptr, nullptr);
    ansi.resize(ansi.size() - 1);
    return ansi;
  };
  BOOL lost = FALSE;
  std::string ansi = convert(wide, &lost);
  if (lost) {
    std::wstring short_name(MAX_PATH, L'\0');
    const DWORD length = ::GetShortPathNameW(wide.c_str(), short_name.data(), MAX_PATH);
    // On success the length excludes the terminator; when the buffer is too small it is the size
    // needed, so a value of MAX_PATH or more is no usable name.
    if (length > 0 && length < MAX_PATH) {
      short_name.resize(length);
      ansi = convert(short_name, &lost);
    }
  }
  return ansi;
}

// Copies one property into a form without pointers: numbers go to bits, text to text, binary data
// to bytes. The type in the tag's low half decides which member of the union may be read. Types
// not listed keep only their tag.
platform::TPropValue ToPropValue(const SPropValue& value) {
  platform::TPropValue prop;
  prop.ulPropTag = value.ulPropTag;
  switch (PROP_TYPE(value.ulPropTag)) {
    // The unsigned cast of the same width keeps the sign from spreading into the upper bits: -1 is
    // stored as 65535 here and as 4294967295 for PT_LONG.
    case PT_I2: prop.bits = static_cast<std::uint16_t>(value.Value.i); break;
    case PT_LONG: prop.bits = static_cast<std::uint32_t>(value.Value.l); break;
    case PT_R4: prop.bits = std::bit_cast<std::uint32_t>(value.Value.flt); break;
    case PT_DOUBLE: prop.bits = std::bit_cast<std::uint64_t>(value.Value.dbl); break;
    case PT_ERROR: prop.bits = static_cast<std::uint32_t>(value.Value.err); break;
    case PT_BOOLEAN: prop.bits = static_cast<std::uint16_t>(value.Value.b); break;
    case PT_SYSTIME:
      // Joins the two halves of the FILETIME: high 1 and low 2 give 4294967298. The high half must
      // be widened before the shift.
      prop.bits = (std::uint64_t{value.Value.ft.dwHighDateTime} << 32) | value.Value.ft.dwLowDateTime;
      break;
    case PT_STRING8: prop.text = FromAnsi(value.Value.lpszA); break;
    case PT_UNICODE:
      if (value.Value.lpszW != nullptr) prop.text = Narrow(value.Value.lpszW);
      break;
    case PT_BINARY:
      if (value.Value.bin.lpb != nullptr) {
        prop.bytes.assign(value.Value.bin.lpb, value.Value.bin.lpb + value.Value.bin.cb);
      }
      break;
    default: break;
  }
  return prop;
}

// A buffer of the address book's memory services.
class WabBuffer {
 public:
  explicit WabBuffer(IWABObject& wab) : wab_(wab) {}
  WabBuffer(const WabBuffer&) = delete;
  WabBuffer& operator=(const WabBuffer&) = delete;
  ~WabBuffer() { reset(); }
  // Frees the buffer held so far and takes over the new one. The IWABObject is only referenced and
  // must outlive this.
  void reset(void* buffer = nullptr) noexcept {
    if (buffer_ != nullptr) wab_.FreeBuffer(buffer_);
    buffer_ = buffer;
  }

 private:
  IWABObject& wab_;
  void* buffer_ = nullptr;
};

// A row set, each row's values and then the set (FreeSRowSet).
class RowSet {
 public:
  explicit RowSet(IWABObject& wab) : wab_(wab) {}
  RowSet(const RowSet&) = delete;
  RowSet& operator=(const RowSet&) = delete;
  ~RowSet() { reset(); }
  void reset() noexcept {
    if (rows_ == nullptr) return;
    // The values of each row are separate allocations and must go before the set, which holds the
    // pointers to them.
    for (ULONG i = 0; i < rows_->cRows; ++i) wab_.FreeBuffer(rows_->aRow[i].lpProps);
    wab_.FreeBuffer(rows_);
    rows_ = nullptr;
  }
  // For use as an output parameter: frees the previous set first, so one RowSet can serve a whole
  // loop of queries.
  LPSRowSet* put() noexcept {
    reset();
    return &rows_;
  }
  const SRowSet* operator->() const noexcept { return rows_; }

 private:
  IWABObject& wab_;
  LPSRowSet rows_ = nullptr;
};

// An open address book. It keeps references to both library objects, so the library must stay
// loaded for as long as this exists.
class TWabFile final : public platform::IAddressBookFile {
 public:
  TWabFile(ComPtr<IAddrBook> AddrBook, ComPtr<IWABObject> WabObject)
      : WabObject_(std::move(WabObject)), AddrBook_(std::move(AddrBook)) {}

  std::vector<platform::TAddressBookRow> ContentsRows() override {
    ULONG id_size = 0;
    LPENTRYID pab_id = nullptr;
    CheckHResult(AddrBook_->GetPAB(&id_size, &pab_id), "IAddrBook::GetPAB");
    WabBuffer pab_id_buffer(*WabObject_.get());
    // From here the entry id is freed even if OpenEntry throws.
    pab_id_buffer.reset(pab_id);
    ULONG object_type = 0;
    ComPtr<IUnknown> container;
    CheckHResult(AddrBook_->OpenEntry(id_size, pab_id, nullptr, 0, &object_type, container.put()),
                 "IAddrBook::OpenEntry of the personal address book");
    pab_id_buffer.reset();
    // No interface was asked for, so OpenEntry gives the object's standard one, which for a
    // container is IABContainer. The cast adds no reference; `container` keeps the object alive.
    auto* contents = reinterpret_cast<IABContainer*>(container.get());

    ComPtr<IMAPITable> table;
    bool unicode = true;
    HRESULT hr = contents->GetContentsTable(MAPI_UNICODE, table.put());
    // A library without Unicode support refuses the flag; the table is then asked for again with
    // 8-bit text, and the column set must match that choice.
    if (hr == kBadCharWidth) {
      unicode = false;
      hr = contents->GetContentsTable(0, table.put());
    }
    CheckHResult(hr, "IABContainer::GetContentsTable");
    CheckHResult(table->SetColumns(unicode ? reinterpret_cast<LPSPropTagArray>(&TableColumnsW)
                                           : reinterpret_cast<LPSPropTagArray>(&TableColumns),
                                   0),
                 "IMAPITable::SetColumns");
    CheckHResult(table->SeekRow(BOOKMARK_BEGINNING, 0, nullptr), "IMAPITable::SeekRow");

    std::vector<platform::TAddressBookRow> rows;
    RowSet set(*WabObject_.get());
    for (;;) {
      // One row per call, and each call moves the cursor on; an empty set marks the end. put() has
      // by then freed the row before, also after a `continue`.
      CheckHResult(table->QueryRows(1, 0, set.put()), "IMAPITable::QueryRows");
      if (set->cRows == 0) break;
      const SRow& row = set->aRow[0];
      if (row.cValues < 5) continue;
      platform::TAddressBookRow out;
      out.display_name = ToPropValue(row.lpProps[0]);
      // A column the entry lacks comes with the type PT_ERROR, so the type is checked before the
      // union is read. Without a match the field keeps its initial value.
      if (PROP_TYPE(row.lpProps[4].ulPropTag) == PT_LONG) {
        out.object_type = static_cast<std::uint32_t>(row.lpProps[4].Value.l);
      }
      if (PROP_TYPE(row.lpProps[3].ulPropTag) == PT_BINARY) out.entry_id = ToPropValue(row.lpProps[3]).bytes;
      rows.push_back(std::move(out));
    }
    return rows;
  }

  std::vector<platform::TPropValue> GetProps(std::span<const std::uint8_t> entry_id) override {
    ULONG object_type = 0;
    ComPtr<IUnknown> entry;
    // OpenEntry takes a pointer to non-const data, so it gets a copy of the caller's bytes.
    std::vector<std::uint8_t> id(entry_id.begin(), entry_id.end());
    CheckHResult(AddrBook_->OpenEntry(static_cast<ULONG>(id.size()), reinterpret_cast<LPENTRYID>(id.data()),
                                      nullptr, 0, &object_type, entry.put()),
                 "IAddrBook::OpenEntry of a contact");
    auto* user = reinterpret_cast<IMailUser*>(entry.get());
    ULONG count = 0;
    LPSPropValue values = nullptr;
    // A null tag list asks for all properties of the entry.
    HRESULT hr = user->GetProps(nullptr, MAPI_UNICODE, &count, &values);
    if (hr == kBadCharWidth) hr = user->GetProps(nullptr, 0, &count, &values);
    // Some properties could not be read: they come as PT_ERROR values.
    if (hr != MAPI_W_ERRORS_RETURNED) CheckHResult(hr, "IMailUser::GetProps");
    WabBuffer buffer(*WabObject_.get());
    // Taken over before the vector allocates, so that a throw there does not leak the values.
    buffer.reset(values);
    std::vector<platform::TPropValue> props;
    props.reserve(count);
    for (ULONG i = 0; i < count; ++i) props.push_back(ToPropValue(values[i]));
    return props;
  }

 private:
  // The address book goes first, then the memory services it used.
  ComPtr<IWABObject> WabObject_;
  ComPtr<IAddrBook> AddrBook_;
};

}  // namespace

// Reads the library's path from the default value of the key. A missing key or a value of another
// type gives nullopt.
std::optional<std::wstring> TWabApi::GetWabDllPath() {
  DWORD size = 0;
  LSTATUS status = ::RegGetValueW(HKEY_LOCAL_MACHINE, kDllPathKey, nullptr, RRF_RT_REG_SZ,
                                  nullptr, nullptr, &size);
  if (status != ERROR_SUCCESS || size < sizeof(wchar_t)) return std::nullopt;
  // The size is in bytes and includes the terminator: a path of 8 characters reports 18 bytes and
  // gets 9 places, which the cut at the first null below brings back to 8.
  std::wstring path(size / sizeof(wchar_t), L'\0');
  status = ::RegGetValueW(HKEY_LOCAL_MACHINE, kDllPathKey, nullptr, RRF_RT_REG_SZ, nullptr,
                          path.data(), &size);
  if (status != ERROR_SUCCESS) return std::nullopt;
  path.resize(::wcsnlen(path.c_str(), path.size()));
  return path;
}

// Does nothing when already loaded. The members are set only after both functions were found, so a
// failure leaves the object unloaded and `library` lets go of the module.
bool TWabApi::LoadWabApi() {
  if (WabApiLoaded()) return true;
  const std::optional<std::wstring> path = GetWabDllPath();
  if (!path || path->empty()) return false;
  UniqueModule library{::LoadLibraryW(path->c_str())};
  if (!library) return false;
  const FARPROC open = ::GetProcAddress(library.get(), "WABOpen");
  const FARPROC open_ex = ::GetProcAddress(library.get(), "WABOpenEx");
  if (open == nullptr || open_ex == nullptr) return false;
  WABOpen = reinterpret_cast<WabOpenFn>(reinterpret_cast<void*>(open));
  WABOpenEx = open_ex;
  LibHandle = std::move(library);
  return true;
}

// The function pointers are cleared along with the module, since they point into it. Books from
// Open must be closed before, as releasing them calls into the library.
void TWabApi::UnloadWabApi() noexcept {
  WABOpen = nullptr;
  WABOpenEx = nullptr;
  LibHandle.reset();
}

std::unique_ptr<platform::IAddressBookFile> TWabApi::Open(std::string_view file_name) {
  if (!WabApiLoaded()) throw std::runtime_error("The Windows Address Book library is not loaded.");
  // A named variable because `param` points into it until WABOpen returns.
  std::string ansi_name = ToAnsiPath(file_name);
  WAB_PARAM param{};
  param.cbSize = sizeof param;
  param.hwnd = nullptr;
  // No name: the library opens the user's default book.
  param.szFileName = ansi_name.empty() ? nullptr : ansi_name.data();
  param.ulFlags = 0;
  ComPtr<IAddrBook> address_book;
  ComPtr<IWABObject> wab_object;
  CheckHResult(WABOpen(address_book.put_void(), wab_object.put_void(), &param, 0), "WABOpen");
  // Both are needed: the first to read entries, the second to free what reading returns.
  if (!address_book || !wab_object) throw std::runtime_error("WABOpen gave no address book.");
  return std::make_unique<TWabFile>(std::move(address_book), std::move(wab_object));
}

}  // namespace tindrel::win32
