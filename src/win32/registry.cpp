/*
 * Writes a text value under a registry key, creating the key when it is absent, and leaves a value
 * that already has that name as it is.
 */
#include "win32/registry.h"

#include "win32/handles.h"
#include "win32/wide.h"

#include <string>

namespace tindrel::win32 {

bool TRegistry::AddStringValueIfMissing(platform::RegistryRoot root, std::string_view key, std::string_view name,
                                        std::string_view value) {
  const HKEY root_key = root == platform::RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  UniqueRegKey opened;
  // Only the rights this needs, so that a key that allows them is enough.
  if (::RegCreateKeyExW(root_key, Widen(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, opened.put(), nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const std::wstring wide_name = Widen(name);
  const LSTATUS query = ::RegQueryValueExW(opened.get(), wide_name.c_str(), nullptr, nullptr, nullptr, nullptr);
  // A value of any type or content counts as present, since the query asks for neither.
  if (query == ERROR_SUCCESS) return true;
  if (query != ERROR_FILE_NOT_FOUND) return false;
  const std::wstring data = Widen(value);
  // The size is in bytes and includes the closing zero: "abc" gives (3 + 1) * 2 = 8.
  return ::RegSetValueExW(opened.get(), wide_name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

}  // namespace tindrel::win32
