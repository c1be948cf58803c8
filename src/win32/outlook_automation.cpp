/*
 * Reads Outlook's contacts and the path of its first store through late-bound COM calls. Both
 * public methods connect first, then walk from the MAPI namespace down to the object they want.
 * Each step goes through Call, which leaves its result in a TVariant for AsObject, TextOf or
 * NumberOf to unpack. OpenContacts hands the collection to a TOutlookContacts, which reads one
 * contact per Item call. COM must already be initialised on the calling thread, since nothing here
 * does that.
 */
#include "win32/outlook_automation.h"

#include "win32/error.h"
#include "win32/handles.h"
#include "win32/wide.h"

#include <windows.h>
#include <oaidl.h>
#include <oleauto.h>

#include <array>
#include <string>
#include <utility>

namespace tindrel::win32 {
namespace {

// _ContactItem: what an item of the contacts folder is when it is a contact.
constexpr IID IID_ContactItem = {0x00063021, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// A VARIANT cleared at the end of its scope.
class TVariant {
 public:
  TVariant() noexcept { ::VariantInit(&value_); }
  TVariant(const TVariant&) = delete;
  TVariant& operator=(const TVariant&) = delete;
  ~TVariant() { ::VariantClear(&value_); }
  VARIANT* get() noexcept { return &value_; }
  const VARIANT& operator*() const noexcept { return value_; }

 private:
  VARIANT value_;
};

// Each lookup is a call into Outlook, so code that repeats a member keeps the number and uses the
// Call overload that takes it.
DISPID MemberId(IDispatch& object, const wchar_t* name) {
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  CheckHResult(object.GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id),
               "IDispatch::GetIDsOfNames(" + Narrow(name) + ")");
  return id;
}

// Calls a member (a method with its arguments, or a property without) and
// gives its result.
void Call(IDispatch& object, DISPID id, const wchar_t* name, VARIANT* arguments, UINT count, TVariant& result) {
  // Invoke expects its arguments in reverse order; the callers here pass at most one, so a second
  // argument would be the first to need that care.
  DISPPARAMS params{arguments, nullptr, count, 0};
  EXCEPINFO exception{};
  const HRESULT hr = object.Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                                   &params, result.get(), &exception, nullptr);
  ::SysFreeString(exception.bstrSource);
  ::SysFreeString(exception.bstrDescription);
  ::SysFreeString(exception.bstrHelpFile);
  // Checked only after the strings of the exception record are freed: they belong to the caller,
  // and a throw before that would leak them.
  CheckHResult(hr, "Outlook " + Narrow(name));
}

void Call(IDispatch& object, const wchar_t* name, VARIANT* arguments, UINT count, TVariant& result) {
  Call(object, MemberId(object, name), name, arguments, count, result);
}

// Takes a reference of its own through QueryInterface, so the object outlives the TVariant, whose
// clearing releases the reference it holds.
ComPtr<IDispatch> AsObject(TVariant& value, const wchar_t* name) {
  if ((*value).vt != VT_DISPATCH || (*value).pdispVal == nullptr) {
    throw std::runtime_error("Outlook " + Narrow(name) + " gave no object");
  }
  ComPtr<IDispatch> object;
  CheckHResult((*value).pdispVal->QueryInterface(IID_IDispatch, object.put_void()), "IDispatch of " + Narrow(name));
  return object;
}

ComPtr<IDispatch> GetObject(IDispatch& object, const wchar_t* name) {
  TVariant result;
  Call(object, name, nullptr, 0, result);
  return AsObject(result, name);
}

ComPtr<IDispatch> CallWithText(IDispatch& object, const wchar_t* name, const wchar_t* text) {
  TVariant argument;
  argument.get()->vt = VT_BSTR;
  argument.get()->bstrVal = ::SysAllocString(text);
  if (argument.get()->bstrVal == nullptr) throw std::bad_alloc();
  TVariant result;
  Call(object, name, argument.get(), 1, result);
  return AsObject(result, name);
}

ComPtr<IDispatch> CallWithNumber(IDispatch& object, DISPID id, const wchar_t* name, long number) {
  TVariant argument;
  argument.get()->vt = VT_I4;
  argument.get()->lVal = number;
  TVariant result;
  Call(object, id, name, argument.get(), 1, result);
  return AsObject(result, name);
}

// An empty or null value becomes empty text. Any other value that is not text is converted in
// place, so the TVariant owns and frees the new string.
std::string TextOf(TVariant& value) {
  if ((*value).vt == VT_EMPTY || (*value).vt == VT_NULL) return {};
  if ((*value).vt != VT_BSTR) CheckHResult(::VariantChangeType(value.get(), value.get(), 0, VT_BSTR), "a text value");
  const BSTR text = (*value).bstrVal;
  // The length comes from the BSTR itself, so text with a zero inside is passed on whole.
  return text == nullptr ? std::string() : Narrow(std::wstring_view(text, ::SysStringLen(text)));
}

long NumberOf(TVariant& value) {
  CheckHResult(::VariantChangeType(value.get(), value.get(), 0, VT_I4), "a number value");
  return (*value).lVal;
}

// The running Outlook, or a new one; none when it is not there.
ComPtr<IDispatch> ConnectApplication() {
  CLSID clsid{};
  // An unregistered program ID ends here with an empty pointer, before any attempt to start a
  // server.
  if (FAILED(::CLSIDFromProgID(TOutlookAutomation::kProgId, &clsid))) return {};
  ComPtr<IUnknown> running;
  ComPtr<IDispatch> application;
  if (SUCCEEDED(::GetActiveObject(clsid, nullptr, running.put())) && running) {
    if (SUCCEEDED(running->QueryInterface(IID_IDispatch, application.put_void()))) return application;
  }
  // Reached when no running instance is found or the running one gives no IDispatch; this may
  // start Outlook.
  if (FAILED(::CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IDispatch, application.put_void()))) return {};
  return application;
}

// The order is a contract with Item, which fills TOutlookContact by position: values[2], the
// MobileTelephoneNumber, becomes its third member. Reordering, adding or removing a name means
// changing that return statement as well.
constexpr std::array<const wchar_t*, 8> kContactFields = {
    L"FullName",           L"Email1Address",     L"MobileTelephoneNumber",    L"BusinessTelephoneNumber",
    L"HomeTelephoneNumber", L"BusinessFaxNumber", L"HomeFaxNumber", L"PrimaryTelephoneNumber"};

class TOutlookContacts final : public platform::IOutlookContacts {
 public:
  TOutlookContacts(ComPtr<IDispatch> application, ComPtr<IDispatch> items)
      : application_(std::move(application)), items_(std::move(items)), item_id_(MemberId(*items_.get(), L"Item")) {}

  int Count() override {
    TVariant result;
    Call(*items_.get(), L"Count", nullptr, 0, result);
    return static_cast<int>(NumberOf(result));
  }

  // The index goes to Outlook unchanged, and Outlook's collections count from 1, so valid values
  // run from 1 to Count().
  std::optional<platform::TOutlookContact> Item(int index) override {
    ComPtr<IDispatch> item = CallWithNumber(*items_.get(), item_id_, L"Item", index);
    // _ContactItem derives from IDispatch, so its pointer can be kept and called as one.
    ComPtr<IDispatch> contact;
    const HRESULT hr = item->QueryInterface(IID_ContactItem, contact.put_void());
    // A distribution list (or any other kind of item) is no contact.
    if (hr == E_NOINTERFACE) return std::nullopt;
    CheckHResult(hr, "the contact of an Outlook item");
    if (!field_ids_) {
      field_ids_.emplace();
      for (std::size_t i = 0; i < kContactFields.size(); ++i) (*field_ids_)[i] = MemberId(*contact.get(), kContactFields[i]);
    }
    std::array<std::string, kContactFields.size()> values;
    for (std::size_t i = 0; i < kContactFields.size(); ++i) {
      TVariant result;
      Call(*contact.get(), (*field_ids_)[i], kContactFields[i], nullptr, 0, result);
      values[i] = TextOf(result);
    }
    return platform::TOutlookContact{std::move(values[0]), std::move(values[1]), std::move(values[2]),
                                     std::move(values[3]), std::move(values[4]), std::move(values[5]),
                                     std::move(values[6]), std::move(values[7])};
  }

 private:
  ComPtr<IDispatch> application_;  // held while the folder is read; Outlook is not asked to quit
  ComPtr<IDispatch> items_;
  // Initialised from items_, so it must stay declared after it: members are built in declaration
  // order, whatever the initialiser list says.
  DISPID item_id_;
  // Every contact has the members of _ContactItem, so their numbers are
  // looked up at the first contact only.
  std::optional<std::array<DISPID, kContactFields.size()>> field_ids_;
};

}  // namespace

// Null means that Outlook could not be reached; a failure in a later step leaves as an exception.
std::unique_ptr<platform::IOutlookContacts> TOutlookAutomation::OpenContacts() {
  ComPtr<IDispatch> application = ConnectApplication();
  if (!application) return nullptr;
  ComPtr<IDispatch> name_space = CallWithText(*application.get(), L"GetNamespace", L"MAPI");
  ComPtr<IDispatch> folder = CallWithNumber(*name_space.get(), MemberId(*name_space.get(), L"GetDefaultFolder"),
                                            L"GetDefaultFolder", olFolderContacts);
  ComPtr<IDispatch> items = GetObject(*folder.get(), L"Items");
  return std::make_unique<TOutlookContacts>(std::move(application), std::move(items));
}

platform::TOutlookDataFile TOutlookAutomation::FirstStoreFile() {
  using TKind = platform::TOutlookDataFile::TKind;
  ComPtr<IDispatch> application = ConnectApplication();
  if (!application) return {};
  ComPtr<IDispatch> name_space = CallWithText(*application.get(), L"GetNameSpace", L"MAPI");
  // The steps from Stores onwards may fail quietly; a failure to get the namespace above still
  // reaches the caller.
  try {
    ComPtr<IDispatch> stores = GetObject(*name_space.get(), L"Stores");
    TVariant count;
    Call(*stores.get(), L"Count", nullptr, 0, count);
    // Asked before Item, since with a count of 0 there is no store 1 to fetch.
    if (NumberOf(count) < 1) return {TKind::kNoStore, {}};
    ComPtr<IDispatch> store = CallWithNumber(*stores.get(), MemberId(*stores.get(), L"Item"), L"Item", 1);
    TVariant path;
    Call(*store.get(), L"FilePath", nullptr, 0, path);
    return {TKind::kFile, TextOf(path)};
  } catch (const std::exception&) {
    // Older Outlook has no Stores: the caller falls back to the usual folder.
    return {TKind::kUnknown, {}};
  }
}

}  // namespace tindrel::win32
