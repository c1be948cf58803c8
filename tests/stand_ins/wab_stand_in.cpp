// A stand-in for the Windows Address Book library, serving a fixture file as
// the address book: WABOpen opens the file the caller names, and the address
// book, its personal address book container, the contents table and the
// contacts answer from it with the documented interfaces, memory rules and
// result codes. Unicode text is given when asked for, unless the fixture
// says "ansi-only" (an older library).
//
// Fixture lines:
//   ansi-only                 refuse MAPI_UNICODE with MAPI_E_BAD_CHARWIDTH
//   mailuser | distlist       starts a contact or a distribution list
//   3001001F=张三             a property: tag in hex, "=", the value as its
//                             type reads it (text; decimal numbers; hex error
//                             code; decimal file time; hex bytes)
// Entry identifiers are four bytes: the object's number from 1 (0 is the
// container).
#include "fixture_lines.h"

#include <windows.h>
#include <wabdefs.h>
#include <wabapi.h>
#include <wabiab.h>
#include <wabtags.h>
#include <wabcode.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The interfaces' unused members come from the headers' own method lists;
// objects are deleted by their own Release, never through an interface.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace {

long g_calls = 0;  // every call into the address book, for the benchmark

// Which field holds the value follows from the type half of the tag: text for both string types,
// number for integers, booleans, error codes and file times, real for floating point, bytes for
// binary. The other fields keep their zero or empty defaults.
struct Prop {
  ULONG tag = 0;
  std::string text;
  long long number = 0;
  double real = 0;
  std::vector<BYTE> bytes;
};

// An object has no stored number: its place in Book::objects gives it. The object at index 0 is
// number 1 in entry identifiers.
struct Object {
  ULONG type = MAPI_MAILUSER;
  std::vector<Prop> props;
};

// The address book, container, tables and contacts share one Book through shared_ptr, so each can
// outlive the object that created it. Nothing changes it after ReadBook returns, which keeps
// object numbers and indexes valid.
struct Book {
  bool ansi_only = false;
  std::vector<Object> objects;
};

// Both text types count as one, because the fixture's text is kept as UTF-8 and converted to a
// width only in Fill.
bool IsText(ULONG tag) { return PROP_TYPE(tag) == PT_STRING8 || PROP_TYPE(tag) == PT_UNICODE; }

// Splits at the first "=", so a value may contain more of them. Without one, the whole line is
// read as the tag and the value is empty. For 3001001F the low 16 bits, 001F, are PT_UNICODE and
// select the text branch.
Prop ParseProp(const std::string& line) {
  Prop prop;
  const std::size_t equals = line.find('=');
  prop.tag = std::strtoul(line.substr(0, equals).c_str(), nullptr, 16);
  const std::string value = equals == std::string::npos ? std::string() : line.substr(equals + 1);
  switch (PROP_TYPE(prop.tag)) {
    case PT_STRING8:
    case PT_UNICODE: prop.text = value; break;
    case PT_I2:
    case PT_LONG:
    case PT_BOOLEAN:
    case PT_SYSTIME: prop.number = std::strtoll(value.c_str(), nullptr, 10); break;
    // Read as unsigned because failure codes have the top bit set: 8004010F would be clamped to
    // 7FFFFFFF by a signed 32-bit read. Fill casts it back to a negative SCODE.
    case PT_ERROR: prop.number = static_cast<long long>(std::strtoul(value.c_str(), nullptr, 16)); break;
    case PT_R4:
    case PT_DOUBLE: prop.real = std::strtod(value.c_str(), nullptr); break;
    case PT_BINARY:
      // Two hex digits make one byte. A lone last digit is dropped: "0A1" gives the single byte
      // 0A.
      for (std::size_t i = 0; i + 1 < value.size(); i += 2) {
        prop.bytes.push_back(static_cast<BYTE>(std::strtoul(value.substr(i, 2).c_str(), nullptr, 16)));
      }
      break;
    default: break;
  }
  return prop;
}

// Returns null only for a file that does not exist, which Open reports as MAPI_E_NOT_FOUND. A file
// without objects gives an empty book that opens normally.
std::shared_ptr<Book> ReadBook(const std::wstring& file) {
  if (::GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) return nullptr;
  auto book = std::make_shared<Book>();
  for (const std::string& line : tindrel::stand_in::ReadFixtureLines(file)) {
    if (line == "ansi-only") {
      book->ansi_only = true;
    } else if (line == "mailuser" || line == "distlist") {
      book->objects.push_back(Object{line == "mailuser" ? ULONG{MAPI_MAILUSER} : ULONG{MAPI_DISTLIST}, {}});
    } else if (!book->objects.empty()) {
      // A property belongs to the object started last, so the order of lines matters. Lines before
      // the first object are dropped.
      book->objects.back().props.push_back(ParseProp(line));
    }
  }
  return book;
}

// -- MAPI memory: AllocateMore ties a block to its parent; freeing the
// parent frees them all.

struct alignas(16) Block {
  // Links a parent to the blocks tied to it. The 16-byte alignment pads this header to 16 bytes,
  // so the memory handed out right after it keeps the block's own alignment.
  Block* more;
};

// The caller gets the address just past the header. AllocateMore and FreeAll step back one Block
// from it, so they must be given exactly this pointer and not one into the middle of the memory.
SCODE STDMETHODCALLTYPE Allocate(ULONG size, LPVOID* buffer) {
  // Zeroed memory matters twice: the link starts as null, making a new block a chain of one, and
  // GetPAB uses the zero contents as its identifier.
  auto* block = static_cast<Block*>(std::calloc(1, sizeof(Block) + size));
  if (block == nullptr) return MAPI_E_NOT_ENOUGH_MEMORY;
  *buffer = block + 1;
  return S_OK;
}

SCODE STDMETHODCALLTYPE AllocateMore(ULONG size, LPVOID parent, LPVOID* buffer) {
  if (parent == nullptr) return MAPI_E_INVALID_PARAMETER;
  auto* block = static_cast<Block*>(std::calloc(1, sizeof(Block) + size));
  if (block == nullptr) return MAPI_E_NOT_ENOUGH_MEMORY;
  Block* owner = static_cast<Block*>(parent) - 1;
  // The new block goes directly behind its parent: with A already tied to P, adding B gives P, B,
  // A. No walk to the end of the chain is needed.
  block->more = owner->more;
  owner->more = block;
  *buffer = block + 1;
  return S_OK;
}

// Takes null as nothing to do. Blocks tied to the buffer are freed here too, so they must not be
// freed on their own as well.
ULONG STDMETHODCALLTYPE FreeAll(LPVOID buffer) {
  if (buffer == nullptr) return 0;
  Block* block = static_cast<Block*>(buffer) - 1;
  for (Block* more = block->more; more != nullptr;) {
    // The link is read first because it lies inside the memory about to be freed.
    Block* next = more->more;
    std::free(more);
    more = next;
  }
  std::free(block);
  return 0;
}

// Fills `out` with `prop` as `tag` asks (text in the width asked for), its
// memory tied to `parent`.
void Fill(SPropValue& out, const Prop& prop, ULONG tag, void* parent) {
  // The tag asked for decides everything here and prop.tag is not read. That is why callers can
  // pass a Prop with only its number set, as FillColumn does for a missing column.
  out.ulPropTag = tag;
  out.dwAlignPad = 0;
  switch (PROP_TYPE(tag)) {
    case PT_UNICODE: {
      const std::wstring wide = tindrel::stand_in::Utf8ToWide(prop.text);
      void* text = nullptr;
      // The size is in bytes and includes the terminator: "ab" takes 3 * 2 = 6.
      AllocateMore(static_cast<ULONG>((wide.size() + 1) * sizeof(wchar_t)), parent, &text);
      std::memcpy(text, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
      out.Value.lpszW = static_cast<LPWSTR>(text);
      break;
    }
    case PT_STRING8: {
      const std::wstring wide = tindrel::stand_in::Utf8ToWide(prop.text);
      // This first call only measures. With -1 as the source length, the result counts the
      // terminating null, so no extra byte is added below.
      const int length = ::WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
      void* text = nullptr;
      AllocateMore(static_cast<ULONG>(length), parent, &text);
      ::WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, static_cast<char*>(text), length, nullptr, nullptr);
      out.Value.lpszA = static_cast<LPSTR>(text);
      break;
    }
    case PT_I2: out.Value.i = static_cast<short>(prop.number); break;
    case PT_LONG: out.Value.l = static_cast<LONG>(prop.number); break;
    case PT_BOOLEAN: out.Value.b = static_cast<unsigned short>(prop.number); break;
    case PT_ERROR: out.Value.err = static_cast<SCODE>(prop.number); break;
    case PT_R4: out.Value.flt = static_cast<float>(prop.real); break;
    case PT_DOUBLE: out.Value.dbl = prop.real; break;
    case PT_SYSTIME:
      // The 64-bit time is split into halves: 4294967298, which is 2^32 + 2, gives a low part of 2
      // and a high part of 1.
      out.Value.ft.dwLowDateTime = static_cast<DWORD>(prop.number & 0xFFFFFFFF);
      out.Value.ft.dwHighDateTime = static_cast<DWORD>(static_cast<unsigned long long>(prop.number) >> 32);
      break;
    case PT_BINARY: {
      void* bytes = nullptr;
      AllocateMore(static_cast<ULONG>(prop.bytes.size() + 1), parent, &bytes);
      if (!prop.bytes.empty()) std::memcpy(bytes, prop.bytes.data(), prop.bytes.size());
      out.Value.bin.cb = static_cast<ULONG>(prop.bytes.size());
      out.Value.bin.lpb = static_cast<LPBYTE>(bytes);
      break;
    }
    // Types the fixture cannot express keep their tag and read as zero.
    default: out.Value.l = 0; break;
  }
}

// Writes the low three bytes of the number, lowest first: 300 is 0x12C and becomes 2C 01 00 00.
// ObjectNumber must read the same layout.
Prop EntryIdProp(std::size_t number) {
  Prop prop;
  prop.tag = PR_ENTRYID;
  prop.bytes = {static_cast<BYTE>(number & 0xFF), static_cast<BYTE>((number >> 8) & 0xFF),
                static_cast<BYTE>((number >> 16) & 0xFF), 0};
  return prop;
}

// The object number an entry identifier names: 0 the container, -1 none.
long ObjectNumber(ULONG size, LPENTRYID id) {
  if (size != 4 || id == nullptr) return -1;
  const auto* bytes = reinterpret_cast<const BYTE*>(id);
  // Turns 2C 01 00 00 back into 44 + 256 = 300. The fourth byte is ignored, so the result is never
  // negative and cannot be mistaken for the -1 above.
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16);
}

// Passed to the headers' method lists as the body of each method, so a call to one that is not
// implemented still counts and gets E_NOTIMPL.
#define TINDREL_STUB \
  override {         \
    ++g_calls;       \
    return E_NOTIMPL; \
  }

// Reference counting for all the objects here. The count starts at 1 for whoever asked for the
// object, so methods hand out a new object without calling AddRef. AddRef and Release leave
// g_calls alone.
template <typename Interface>
class Counted : public Interface {
 public:
  virtual ~Counted() = default;
  // The interface id is not looked at: any request yields this same object with one more
  // reference, which the caller has to release.
  STDMETHODIMP QueryInterface(REFIID, LPVOID* object) override {
    ++g_calls;
    *object = this;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  STDMETHODIMP_(ULONG) Release() override {
    // The count is copied because the member no longer exists after the delete.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 private:
  ULONG references_ = 1;
};

// The stub structs make the interfaces concrete; the final classes derived from them override only
// the methods they serve.
struct WabObjectStubs : Counted<IWABObject> {
  WAB_IWABOBJECT_METHODS(TINDREL_STUB)
};

// Gives the caller the same allocator that the tables and contacts use, so FreeBuffer can free
// what QueryRows, GetProps and GetPAB returned. Those methods call the free functions directly,
// which keeps internal allocations out of g_calls.
class TWabObject final : public WabObjectStubs {
 public:
  STDMETHODIMP AllocateBuffer(ULONG size, LPVOID* buffer) override {
    ++g_calls;
    return Allocate(size, buffer);
  }
  STDMETHODIMP AllocateMore(ULONG size, LPVOID parent, LPVOID* buffer) override {
    ++g_calls;
    // The leading :: is needed: the unqualified name would find this method, which would then call
    // itself without end.
    return ::AllocateMore(size, parent, buffer);
  }
  STDMETHODIMP FreeBuffer(LPVOID buffer) override {
    ++g_calls;
    FreeAll(buffer);
    return S_OK;
  }
};

struct TableStubs : Counted<IMAPITable> {
  MAPI_IMAPITABLE_METHODS(TINDREL_STUB)
};

// A cursor over the book's objects. SetColumns chooses what a row holds, SeekRow places the
// cursor, and each QueryRows goes on from where the last one stopped.
class TTable final : public TableStubs {
 public:
  TTable(std::shared_ptr<Book> book, bool unicode) : book_(std::move(book)), unicode_(unicode) {}

  STDMETHODIMP SetColumns(LPSPropTagArray columns, ULONG) override {
    ++g_calls;
    if (columns == nullptr) return MAPI_E_INVALID_PARAMETER;
    // The tags are copied, so the caller may free its array. Before the first call the list is
    // empty and rows come back without values.
    columns_.assign(columns->aulPropTag, columns->aulPropTag + columns->cValues);
    return S_OK;
  }
  STDMETHODIMP SeekRow(BOOKMARK origin, LONG count, LONG* sought) override {
    ++g_calls;
    if (origin != BOOKMARK_BEGINNING) return MAPI_E_INVALID_BOOKMARK;
    // The position is not checked against the number of objects; QueryRows copes with one past the
    // end.
    position_ = static_cast<std::size_t>(count < 0 ? 0 : count);
    if (sought != nullptr) *sought = count;
    return S_OK;
  }
  STDMETHODIMP QueryRows(LONG count, ULONG, LPSRowSet* rows) override {
    ++g_calls;
    // The minimum keeps the unsigned subtraction from wrapping: with 3 objects and the cursor at
    // 5, it gives 3 - 3 = 0 rows left. The end of the table shows as S_OK with no rows.
    const std::size_t left = book_->objects.size() - std::min(position_, book_->objects.size());
    const std::size_t n = std::min<std::size_t>(left, static_cast<std::size_t>(count < 0 ? 0 : count));
    void* set = nullptr;
    if (Allocate(static_cast<ULONG>(sizeof(SRowSet) + n * sizeof(SRow)), &set) != S_OK) {
      return MAPI_E_NOT_ENOUGH_MEMORY;
    }
    auto* out = static_cast<SRowSet*>(set);
    out->cRows = static_cast<ULONG>(n);
    for (std::size_t r = 0; r < n; ++r, ++position_) {
      const Object& object = book_->objects[position_];
      void* values = nullptr;
      // Each row's values are an allocation of their own, not tied to the row set. The caller
      // frees every lpProps and then the set; texts and bytes go with their row.
      Allocate(static_cast<ULONG>(columns_.size() * sizeof(SPropValue)), &values);
      auto* props = static_cast<SPropValue*>(values);
      // position_ counts from 0 and object numbers from 1, hence the + 1. The resulting identifier
      // opens the same object in OpenEntry.
      for (std::size_t c = 0; c < columns_.size(); ++c) FillColumn(props[c], object, position_ + 1, columns_[c], values);
      out->aRow[r].ulAdrEntryPad = 0;
      out->aRow[r].cValues = static_cast<ULONG>(columns_.size());
      out->aRow[r].lpProps = props;
    }
    *rows = out;
    return S_OK;
  }

 private:
  void FillColumn(SPropValue& out, const Object& object, std::size_t number, ULONG tag, void* parent) {
    // The identifier and the object type come from the book itself, so fixture lines with those
    // property ids do not show in a table. Only the id is compared, and the answer carries the
    // standard tag whatever type was asked for.
    if (PROP_ID(tag) == PROP_ID(PR_ENTRYID)) return Fill(out, EntryIdProp(number), PR_ENTRYID, parent);
    if (PROP_ID(tag) == PROP_ID(PR_OBJECT_TYPE)) {
      Prop type;
      type.number = object.type;
      return Fill(out, type, PR_OBJECT_TYPE, parent);
    }
    for (const Prop& prop : object.props) {
      if (PROP_ID(prop.tag) != PROP_ID(tag)) continue;
      // Text matches in either width and is converted to the one asked for. Other types need the
      // exact tag; a mismatch moves on to the next property.
      if (IsText(prop.tag) && IsText(tag)) return Fill(out, prop, tag, parent);
      if (prop.tag == tag) return Fill(out, prop, tag, parent);
    }
    // A missing column still fills its slot, so values stay in the order of SetColumns. Its type
    // becomes PT_ERROR: 3001001F is answered as 3001000A with MAPI_E_NOT_FOUND.
    Prop missing;
    missing.number = MAPI_E_NOT_FOUND;
    Fill(out, missing, PROP_TAG(PT_ERROR, PROP_ID(tag)), parent);
  }

  std::shared_ptr<Book> book_;
  bool unicode_;
  std::vector<ULONG> columns_;
  std::size_t position_ = 0;
};

struct ContainerStubs : Counted<IABContainer> {
  MAPI_IMAPIPROP_METHODS(TINDREL_STUB)
  MAPI_IMAPICONTAINER_METHODS(TINDREL_STUB)
  MAPI_IABCONTAINER_METHODS(TINDREL_STUB)
};

class TContainer final : public ContainerStubs {
 public:
  explicit TContainer(std::shared_ptr<Book> book) : book_(std::move(book)) {}
  STDMETHODIMP GetContentsTable(ULONG flags, LPMAPITABLE* table) override {
    ++g_calls;
    const bool unicode = (flags & MAPI_UNICODE) != 0;
    // Refused before a table exists, so the caller has nothing to release and can ask again
    // without the flag.
    if (unicode && book_->ansi_only) return MAPI_E_BAD_CHARWIDTH;
    *table = new TTable(book_, unicode);
    return S_OK;
  }

 private:
  std::shared_ptr<Book> book_;
};

struct MailUserStubs : Counted<IMailUser> {
  MAPI_IMAPIPROP_METHODS(TINDREL_STUB)
};

class TMailUser final : public MailUserStubs {
 public:
  TMailUser(std::shared_ptr<Book> book, std::size_t index) : book_(std::move(book)), index_(index) {}
  STDMETHODIMP GetProps(LPSPropTagArray tags, ULONG flags, ULONG* count, LPSPropValue* values) override {
    ++g_calls;
    // Only a request for all properties, with null tags, is served.
    if (tags != nullptr) return MAPI_E_NO_SUPPORT;
    const bool unicode = (flags & MAPI_UNICODE) != 0;
    if (unicode && book_->ansi_only) return MAPI_E_BAD_CHARWIDTH;
    // OpenEntry has checked the index, and the book does not change afterwards.
    const std::vector<Prop>& props = book_->objects[index_].props;
    void* buffer = nullptr;
    if (Allocate(static_cast<ULONG>((props.size() + 1) * sizeof(SPropValue)), &buffer) != S_OK) {
      return MAPI_E_NOT_ENOUGH_MEMORY;
    }
    auto* out = static_cast<SPropValue*>(buffer);
    bool errors = false;
    for (std::size_t i = 0; i < props.size(); ++i) {
      ULONG tag = props[i].tag;
      // The flag sets the width, whatever the fixture line says: without MAPI_UNICODE, 3001001F
      // goes out as 3001001E.
      if (IsText(tag)) tag = PROP_TAG(unicode ? PT_UNICODE : PT_STRING8, PROP_ID(tag));
      // One error property turns the result into a warning, which is still a success code: all
      // values are returned and must be freed.
      errors = errors || PROP_TYPE(tag) == PT_ERROR;
      // Tied to the one buffer, so a single FreeBuffer on the returned array frees every value.
      Fill(out[i], props[i], tag, buffer);
    }
    *count = static_cast<ULONG>(props.size());
    *values = out;
    return errors ? MAPI_W_ERRORS_RETURNED : S_OK;
  }

 private:
  std::shared_ptr<Book> book_;
  std::size_t index_;
};

struct AddrBookStubs : Counted<IAddrBook> {
  MAPI_IMAPIPROP_METHODS(TINDREL_STUB)
  MAPI_IADDRBOOK_METHODS(TINDREL_STUB)
};

class TAddrBook final : public AddrBookStubs {
 public:
  explicit TAddrBook(std::shared_ptr<Book> book) : book_(std::move(book)) {}
  STDMETHODIMP GetPAB(ULONG* size, LPENTRYID* id) override {
    ++g_calls;
    void* buffer = nullptr;
    // The four bytes are already zero, which is object number 0, so OpenEntry turns this
    // identifier into the container.
    if (Allocate(4, &buffer) != S_OK) return MAPI_E_NOT_ENOUGH_MEMORY;
    *size = 4;
    *id = static_cast<LPENTRYID>(buffer);
    return S_OK;
  }
  STDMETHODIMP OpenEntry(ULONG size, LPENTRYID id, LPCIID, ULONG, ULONG* type, LPUNKNOWN* object) override {
    ++g_calls;
    const long number = ObjectNumber(size, id);
    if (number == 0) {
      *type = MAPI_ABCONT;
      *object = static_cast<IABContainer*>(new TContainer(book_));
      return S_OK;
    }
    // Numbers start at 1, so the last one equals the object count: with three objects, 3 is found
    // and 4 is not.
    if (number < 0 || static_cast<std::size_t>(number) > book_->objects.size()) return MAPI_E_NOT_FOUND;
    // Distribution lists open as the same class as contacts; only the returned type tells them
    // apart.
    const std::size_t index = static_cast<std::size_t>(number - 1);
    *type = book_->objects[index].type;
    *object = static_cast<IMailUser*>(new TMailUser(book_, index));
    return S_OK;
  }

 private:
  std::shared_ptr<Book> book_;
};

// Does the work of both exported functions. The two results are written only on success.
HRESULT Open(LPADRBOOK* address_book, LPWABOBJECT* wab_object, LPWAB_PARAM param) {
  ++g_calls;
  if (address_book == nullptr || wab_object == nullptr) return MAPI_E_INVALID_PARAMETER;
  if (param == nullptr || param->szFileName == nullptr || *param->szFileName == 0) return MAPI_E_NOT_FOUND;
  const int length = ::MultiByteToWideChar(CP_ACP, 0, param->szFileName, -1, nullptr, 0);
  std::wstring file(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, param->szFileName, -1, file.data(), length);
  // The converted length includes the terminating null, which is cut off here: "a.wab" measures 6
  // and leaves 5 characters.
  file.resize(static_cast<std::size_t>(length - 1));
  // Each open reads the file again, so a rewritten fixture shows at the next WABOpen while objects
  // already open keep the old contents.
  std::shared_ptr<Book> book = ReadBook(file);
  if (!book) return MAPI_E_NOT_FOUND;
  *address_book = new TAddrBook(std::move(book));
  *wab_object = new TWabObject();
  return S_OK;
}

}  // namespace

extern "C" {

HRESULT WINAPI WABOpen(LPADRBOOK* address_book, LPWABOBJECT* wab_object, LPWAB_PARAM param, DWORD) {
  return Open(address_book, wab_object, param);
}

// The caller's allocation functions are not used; memory still comes from Allocate and is freed
// through the returned WAB object.
HRESULT WINAPI WABOpenEx(LPADRBOOK* address_book, LPWABOBJECT* wab_object, LPWAB_PARAM param, DWORD,
                         ALLOCATEBUFFER*, ALLOCATEMORE*, FREEBUFFER*) {
  return Open(address_book, wab_object, param);
}

// Calls into the address book so far, for the benchmark.
long WINAPI StandInCalls() { return g_calls; }

}
