// Registering the contact stand-ins in the Wine prefix, where the real
// address-book library and Outlook are registered, for the life of one test
// or benchmark. The user of this header defines TINDREL_WAB_STAND_IN and
// TINDREL_OUTLOOK_STAND_IN as the paths of the two libraries.
#pragma once

#include "win32_test_support.h"
#include "win32/wide.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tindrel::testing {

// A registry key tree removed at the start and at the end of a test.
class RegistryKeyScope {
 public:
  RegistryKeyScope(HKEY root, std::wstring key) : root_(root), key_(std::move(key)) { Remove(); }
  RegistryKeyScope(const RegistryKeyScope&) = delete;
  RegistryKeyScope& operator=(const RegistryKeyScope&) = delete;
  ~RegistryKeyScope() { Remove(); }
  void Set(const std::wstring& subkey, const wchar_t* name, const std::wstring& value, DWORD type = REG_SZ) const {
    const std::wstring key = subkey.empty() ? key_ : key_ + L"\\" + subkey;
    const LSTATUS status =
        ::RegSetKeyValueW(root_, key.c_str(), name, type, value.c_str(),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS) throw std::runtime_error("cannot write the registry key " + win32::Narrow(key));
  }
  void Remove() const { ::RegDeleteTreeW(root_, key_.c_str()); }

 private:
  HKEY root_;
  std::wstring key_;
};

inline void WriteFixture(const std::filesystem::path& file, const std::vector<std::string>& lines) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  for (const std::string& line : lines) out << line << "\r\n";
}

// The address-book stand-in named by DLLPath and a fixture as the user's book.
class WabStandIn {
 public:
  explicit WabStandIn(const std::filesystem::path& book) : book_(book) {
    dll_path_.Set(L"", nullptr, ToWindowsPath(TINDREL_WAB_STAND_IN));
    file_name_.Set(L"", nullptr, book.wstring());
  }
  const std::filesystem::path& book() const { return book_; }
  void Write(const std::vector<std::string>& lines) const { WriteFixture(book_, lines); }
  void NameLibrary(const std::wstring& path, DWORD type = REG_SZ) const { dll_path_.Set(L"", nullptr, path, type); }
  void ForgetLibrary() const { dll_path_.Remove(); }

 private:
  std::filesystem::path book_;
  RegistryKeyScope dll_path_{HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\WAB\\DLLPath"};
  RegistryKeyScope file_name_{HKEY_CURRENT_USER, L"Software\\Microsoft\\WAB\\WAB4\\Wab File Name"};
};

// The Outlook stand-in registered as "Outlook.Application", serving `fixture`.
class OutlookStandIn {
 public:
  static constexpr const wchar_t* kClsid = L"{6E1B8F42-3C1D-4B7A-9E2F-5A7C3D1E9B01}";

  explicit OutlookStandIn(const std::filesystem::path& fixture) : fixture_(fixture) {
    prog_id_.Set(L"CLSID", nullptr, kClsid);
    class_.Set(L"InprocServer32", nullptr, ToWindowsPath(TINDREL_OUTLOOK_STAND_IN));
    class_.Set(L"InprocServer32", L"ThreadingModel", L"Apartment");
    class_.Set(L"", L"Fixture", fixture.wstring());
  }
  void Write(const std::vector<std::string>& lines) const { WriteFixture(fixture_, lines); }

 private:
  std::filesystem::path fixture_;
  // Wine's class registry is the machine's: it does not read the user's classes.
  RegistryKeyScope prog_id_{HKEY_LOCAL_MACHINE, L"Software\\Classes\\Outlook.Application"};
  RegistryKeyScope class_{HKEY_LOCAL_MACHINE, std::wstring(L"Software\\Classes\\CLSID\\") + kClsid};
};

}  // namespace tindrel::testing
