// A stand-in for Outlook's automation server, in process: registered as
// "Outlook.Application" in a test's prefix, it serves the part of the object
// model the contacts sync reads, late-bound through IDispatch, from a
// fixture file named by the value "Fixture" of its class key:
//
//   store C:\Mail\Outlook.pst   the first store's FilePath (no line: no store)
//   stores-fail                 asking for the stores fails
//   namespace-fails             GetNamespace fails
//   contact | distlist          starts an item of the contacts folder
//   FullName=李四               a property of the item
//
// A contact answers QueryInterface for _ContactItem; a distribution list
// does not, as in Outlook. The fixture is read when the application object
// is made, so a test edits it between syncs.
#include "fixture_lines.h"

#include <windows.h>
#include <oaidl.h>
#include <oleauto.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Objects are deleted by their own Release, never through an interface.
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace {

// {6E1B8F42-3C1D-4B7A-9E2F-5A7C3D1E9B01}
constexpr CLSID kStandInClsid = {0x6e1b8f42, 0x3c1d, 0x4b7a, {0x9e, 0x2f, 0x5a, 0x7c, 0x3d, 0x1e, 0x9b, 0x01}};
// Must spell the same id as kStandInClsid, since the fixture path is looked up under this key.
constexpr const wchar_t* kClassKey = L"CLSID\\{6E1B8F42-3C1D-4B7A-9E2F-5A7C3D1E9B01}";
// _ContactItem
constexpr IID kContactItem = {0x00063021, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

long g_calls = 0;    // every automation call, for the benchmark
long g_objects = 0;  // objects alive, for DllCanUnloadNow

// An item of the contacts folder; contact is false for a distribution list. The properties keep
// the order of the fixture lines.
struct Item {
  bool contact = true;
  std::vector<std::pair<std::wstring, std::wstring>> props;
};

// The defaults describe an Outlook without a store and with an empty contacts folder. After
// reading it is shared as const by the objects made from it, which keeps it alive even when the
// application object is released first.
struct Fixture {
  bool has_store = false;
  std::wstring store_path;
  bool stores_fail = false;
  bool namespace_fails = false;
  std::vector<Item> items;
};

// Without the registry value the result is the default fixture, not an error.
std::shared_ptr<const Fixture> ReadFixture() {
  auto fixture = std::make_shared<Fixture>();
  wchar_t file[1024];
  DWORD size = sizeof file;
  if (::RegGetValueW(HKEY_CLASSES_ROOT, kClassKey, L"Fixture", RRF_RT_REG_SZ, nullptr, file, &size) !=
      ERROR_SUCCESS) {
    return fixture;
  }
  for (const std::string& line : tindrel::stand_in::ReadFixtureLines(file)) {
    const std::wstring wide = tindrel::stand_in::Utf8ToWide(line);
    // A match at position 0 means that the line starts with "store ". Those are 6 characters, so
    // substr(6) leaves the path.
    if (wide.rfind(L"store ", 0) == 0) {
      fixture->has_store = true;
      fixture->store_path = wide.substr(6);
    } else if (wide == L"stores-fail") {
      fixture->stores_fail = true;
    } else if (wide == L"namespace-fails") {
      fixture->namespace_fails = true;
    } else if (wide == L"contact" || wide == L"distlist") {
      // Opens a new item, and the property lines that follow go to it until the next such line.
      fixture->items.push_back(Item{wide == L"contact", {}});
    } else if (!fixture->items.empty()) {
      // Splits at the first "=", so a value may contain further ones: "FullName=a=b" gives the
      // value "a=b". Lines without "=", and property lines before the first item, are ignored.
      const std::size_t equals = wide.find(L'=');
      if (equals != std::wstring::npos) {
        fixture->items.back().props.emplace_back(wide.substr(0, equals), wide.substr(equals + 1));
      }
    }
  }
  return fixture;
}

using Member = std::function<HRESULT(DISPPARAMS* params, VARIANT* result)>;

// An automation object: named members, late-bound only.
class TDispatch final : public IDispatch {
 public:
  // A new object starts with one reference, which belongs to whoever created it.
  explicit TDispatch(bool contact = false) : contact_(contact) { ++g_objects; }
  ~TDispatch() { --g_objects; }
  TDispatch(const TDispatch&) = delete;
  TDispatch& operator=(const TDispatch&) = delete;

  // The position decides the member's number: the first one added gets DISPID 1. When two names
  // match, the lookup finds the earlier one.
  void Add(std::wstring name, Member member) { members_.emplace_back(std::move(name), std::move(member)); }

  STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
    ++g_calls;
    // The answer for _ContactItem is the plain IDispatch pointer, so a caller may use it to tell
    // contacts from lists but must still read the properties late-bound.
    if (iid == IID_IUnknown || iid == IID_IDispatch || (contact_ && iid == kContactItem)) {
      *object = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  STDMETHODIMP_(ULONG) Release() override {
    // The count is copied first, because references_ is gone once the object has deleted itself.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    ++g_calls;
    // Just one name per call is supported; further names would be those of named arguments.
    if (count != 1) return DISP_E_UNKNOWNNAME;
    for (std::size_t i = 0; i < members_.size(); ++i) {
      // The TRUE asks for a comparison without regard to case, so "fullname" finds FullName.
      if (::CompareStringOrdinal(members_[i].first.c_str(), -1, names[0], -1, TRUE) == CSTR_EQUAL) {
        ids[0] = static_cast<DISPID>(i + 1);
        return S_OK;
      }
    }
    ids[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  // The flags are not looked at, so a property read and a method call reach a member in the same
  // way.
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                      UINT*) override {
    ++g_calls;
    // Numbers are position plus one, so with 8 members 1 to 8 are valid. DISPID_UNKNOWN is -1 and
    // is rejected as well.
    if (id < 1 || static_cast<std::size_t>(id) > members_.size()) return DISP_E_MEMBERNOTFOUND;
    // Takes the result when the caller passes no place for one, so members can write to it without
    // a check. Clearing it afterwards frees a string or releases an object left there.
    VARIANT ignored;
    ::VariantInit(&ignored);
    const HRESULT hr = members_[static_cast<std::size_t>(id - 1)].second(params, result ? result : &ignored);
    ::VariantClear(&ignored);
    return hr;
  }

 private:
  bool contact_;
  ULONG references_ = 1;
  std::vector<std::pair<std::wstring, Member>> members_;
};

// The string is newly allocated and belongs to the caller, who frees it by clearing the VARIANT.
HRESULT Text(VARIANT* result, const std::wstring& text) {
  result->vt = VT_BSTR;
  result->bstrVal = ::SysAllocString(text.c_str());
  return result->bstrVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT Number(VARIANT* result, long number) {
  result->vt = VT_I4;
  result->lVal = number;
  return S_OK;
}

// Hands over the reference the object was created with. There is no AddRef, so the object must be
// new and its maker must not release it.
HRESULT Object(VARIANT* result, TDispatch* object) {
  result->vt = VT_DISPATCH;
  result->pdispVal = object;
  return S_OK;
}

// The first argument as a number.
bool IntArgument(DISPPARAMS* params, long& number) {
  // IDispatch passes arguments in reverse order, so the first one is the last in the array. With 2
  // arguments it is rgvarg[1].
  if (params == nullptr || params->cArgs < 1) return false;
  VARIANT converted;
  ::VariantInit(&converted);
  // The conversion accepts other types that can be turned into a number, such as a 16-bit integer.
  // The result is a plain number, which needs no clearing.
  if (FAILED(::VariantChangeType(&converted, &params->rgvarg[params->cArgs - 1], 0, VT_I4))) return false;
  number = converted.lVal;
  return true;
}

// This order fixes the numbers of a contact's members: FullName is 1, Email1Address is 2, and so
// on up to 8.
constexpr const wchar_t* kContactFields[] = {L"FullName",           L"Email1Address",     L"MobileTelephoneNumber",
                                             L"BusinessTelephoneNumber", L"HomeTelephoneNumber",
                                             L"BusinessFaxNumber",  L"HomeFaxNumber",     L"PrimaryTelephoneNumber"};

// A contact has every field of _ContactItem, in one order, so a member's
// number is the same in every contact (as a type library makes it).
TDispatch* MakeItem(const Item& item) {
  auto* object = new TDispatch(item.contact);
  std::vector<std::pair<std::wstring, std::wstring>> props;
  // A contact starts with every field empty, so a field missing from the fixture reads as empty
  // text. A distribution list has only the properties in its fixture lines, and asking for another
  // name fails.
  if (item.contact) {
    for (const wchar_t* field : kContactFields) props.emplace_back(field, L"");
  }
  // A known name, in any letter case, replaces the value in its place and so leaves the numbering
  // alone. An unknown one is appended, which makes the first extra property of a contact number 9.
  for (const auto& given : item.props) {
    bool known = false;
    for (auto& prop : props) {
      if (::CompareStringOrdinal(prop.first.c_str(), -1, given.first.c_str(), -1, TRUE) == CSTR_EQUAL) {
        prop.second = given.second;
        known = true;
      }
    }
    if (!known) props.push_back(given);
  }
  for (const auto& [name, value] : props) {
    // The value is copied into the function, since props is gone when the property is read.
    object->Add(name, [value](DISPPARAMS*, VARIANT* result) { return Text(result, value); });
  }
  return object;
}

// The collection counts from 1, as Automation collections in Office do. Each Item call makes a new
// object, so asking twice for the same index gives two independent ones.
TDispatch* MakeItems(std::shared_ptr<const Fixture> fixture) {
  auto* items = new TDispatch();
  items->Add(L"Count", [fixture](DISPPARAMS*, VARIANT* result) {
    return Number(result, static_cast<long>(fixture->items.size()));
  });
  items->Add(L"Item", [fixture](DISPPARAMS* params, VARIANT* result) {
    long index = 0;
    if (!IntArgument(params, index)) return DISP_E_BADPARAMCOUNT;
    // With 3 items the indexes 1 to 3 are valid. The lower bound is tested first, so a negative
    // index never reaches the cast to an unsigned type.
    if (index < 1 || static_cast<std::size_t>(index) > fixture->items.size()) return DISP_E_BADINDEX;
    return Object(result, MakeItem(fixture->items[static_cast<std::size_t>(index - 1)]));
  });
  return items;
}

// Holds at most one store, so Count is 0 or 1 and Item answers nothing but index 1. A missing
// argument is reported as a bad index too.
TDispatch* MakeStores(std::shared_ptr<const Fixture> fixture) {
  auto* stores = new TDispatch();
  stores->Add(L"Count", [fixture](DISPPARAMS*, VARIANT* result) { return Number(result, fixture->has_store ? 1 : 0); });
  stores->Add(L"Item", [fixture](DISPPARAMS* params, VARIANT* result) {
    long index = 0;
    if (!IntArgument(params, index) || index != 1 || !fixture->has_store) return DISP_E_BADINDEX;
    auto* store = new TDispatch();
    store->Add(L"FilePath", [fixture](DISPPARAMS*, VARIANT* out) { return Text(out, fixture->store_path); });
    return Object(result, store);
  });
  return stores;
}

TDispatch* MakeNamespace(std::shared_ptr<const Fixture> fixture) {
  auto* name_space = new TDispatch();
  name_space->Add(L"GetDefaultFolder", [fixture](DISPPARAMS* params, VARIANT* result) {
    long folder = 0;
    if (!IntArgument(params, folder) || folder != 10) return E_INVALIDARG;  // olFolderContacts only
    auto* contacts = new TDispatch();
    contacts->Add(L"Items", [fixture](DISPPARAMS*, VARIANT* out) { return Object(out, MakeItems(fixture)); });
    return Object(result, contacts);
  });
  name_space->Add(L"Stores", [fixture](DISPPARAMS*, VARIANT* result) {
    // Only the request for the stores fails; the contacts folder can still be reached through
    // GetDefaultFolder.
    if (fixture->stores_fail) return E_FAIL;
    return Object(result, MakeStores(fixture));
  });
  return name_space;
}

// The fixture is read here once and passed down, so everything reached from one application object
// shows the same state. An edit to the file appears with the next application object.
TDispatch* MakeApplication() {
  std::shared_ptr<const Fixture> fixture = ReadFixture();
  auto* application = new TDispatch();
  application->Add(L"GetNamespace", [fixture](DISPPARAMS* params, VARIANT* result) {
    if (fixture->namespace_fails) return E_FAIL;
    // Exactly one string argument is accepted. The type is tested before bstrVal is read, because
    // that field holds a string only for VT_BSTR.
    if (params == nullptr || params->cArgs != 1 || params->rgvarg[0].vt != VT_BSTR ||
        std::wstring(params->rgvarg[0].bstrVal) != L"MAPI") {
      return E_INVALIDARG;
    }
    return Object(result, MakeNamespace(fixture));
  });
  return application;
}

// The one instance is a global that is never deleted, so the reference counts are constants and
// QueryInterface does not count. It does not add to g_objects either, so holding the factory alone
// does not keep the DLL loaded.
class TFactory final : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *object = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    TDispatch* application = MakeApplication();
    // The object starts with one reference and a successful query adds a second; the Release below
    // drops the first and leaves the caller's. When the interface is refused, that same Release
    // deletes the object.
    const HRESULT hr = application->QueryInterface(iid, object);
    application->Release();
    return hr;
  }
  // Locks are accepted but not counted, so they have no effect on DllCanUnloadNow.
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

TFactory g_factory;

}  // namespace

extern "C" {

HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (clsid != kStandInClsid) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(iid, object);
}

// Unloading is allowed once the last TDispatch is gone, since a live object still needs the code
// of this DLL.
HRESULT WINAPI DllCanUnloadNow() { return g_objects == 0 ? S_OK : S_FALSE; }

// Automation calls so far, for the benchmark.
long WINAPI StandInCalls() { return g_calls; }

}
