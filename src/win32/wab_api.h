// The Windows Address Book library: found through the registry, loaded once
// at start-up and released at the end, and the address book it opens.
//
// The library counts as loaded only when both of its entry points resolve.
// Text properties are asked for as Unicode, so names outside the ANSI code
// page survive; a library that refuses Unicode is asked again for 8-bit text.
#pragma once

#include "platform/address_book.h"
#include "win32/handles.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tindrel::win32 {

class TWabApi final : public platform::IAddressBookLibrary {
 public:
  // Where the library's path is kept (the key's default value).
  static constexpr const wchar_t* kDllPathKey = L"Software\\Microsoft\\WAB\\DLLPath";

  // Loads the library when the registry names one.
  TWabApi() { LoadWabApi(); }
  TWabApi(const TWabApi&) = delete;
  TWabApi& operator=(const TWabApi&) = delete;
  ~TWabApi() override { UnloadWabApi(); }

  // The library's path from HKEY_LOCAL_MACHINE, environment variables
  // expanded; none when the key cannot be read.
  static std::optional<std::wstring> GetWabDllPath();
  bool LoadWabApi();
  void UnloadWabApi() noexcept;
  bool WabApiLoaded() const override { return static_cast<bool>(LibHandle); }

  std::unique_ptr<platform::IAddressBookFile> Open(std::string_view file_name) override;

 private:
  using WabOpenFn = HRESULT(WINAPI*)(void** address_book, void** wab_object, void* param, DWORD reserved);
  UniqueModule LibHandle;
  WabOpenFn WABOpen = nullptr;
  FARPROC WABOpenEx = nullptr;
};

}  // namespace tindrel::win32
