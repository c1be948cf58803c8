/*
 * Lists the subkeys of a registry key and reads its default value, opening the key afresh for each
 * call and holding it no longer than that call.
 */
#include "win32/registry_reader.h"

#include <windows.h>

#include "win32/handles.h"
#include "win32/wide.h"

namespace tindrel::win32 {
namespace {

UniqueRegKey OpenForReading(platform::RegistryRoot root, std::string_view path) {
  const HKEY root_key = root == platform::RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  UniqueRegKey key;
  if (::RegOpenKeyExW(root_key, Widen(path).c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return {};
  return key;
}

}  // namespace

std::optional<std::vector<std::string>> TRegistryReader::SubKeyNames(platform::RegistryRoot root,
                                                                      std::string_view path) const {
  const UniqueRegKey key = OpenForReading(root, path);
  // No result means the key could not be opened; a key without subkeys gives an empty list.
  if (!key) return std::nullopt;
  std::vector<std::string> names;
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];  // a key name has at most 255 characters
    // Set again for each call: it goes in as the buffer size and comes back as the name's length
    // without the closing zero.
    DWORD length = static_cast<DWORD>(std::size(name));
    const LSTATUS status = ::RegEnumKeyExW(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
    // ERROR_NO_MORE_ITEMS ends the list; another failure ends it early.
    if (status != ERROR_SUCCESS) break;
    names.push_back(Narrow(std::wstring_view(name, length)));
  }
  return names;
}

std::optional<std::string> TRegistryReader::DefaultValue(platform::RegistryRoot root, std::string_view path) const {
  const UniqueRegKey key = OpenForReading(root, path);
  if (!key) return std::nullopt;
  // Text as stored: REG_EXPAND_SZ is not expanded, as a plain read gives it.
  const DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
  std::wstring value;
  // The value may change between the sizing call and the read, so the pair is repeated, at most
  // four times in all.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD bytes = 0;
    LSTATUS status = ::RegGetValueW(key.get(), nullptr, nullptr, flags, nullptr, nullptr, &bytes);
    if (status != ERROR_SUCCESS) return std::nullopt;
    value.assign(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    status = ::RegGetValueW(key.get(), nullptr, nullptr, flags, nullptr, value.data(), &bytes);
    if (status == ERROR_MORE_DATA) continue;  // grew between the two calls
    if (status != ERROR_SUCCESS) return std::nullopt;
    // Drops the closing zero and the spare room: for "abc" reported as 8 bytes the buffer holds 8
    // / 2 + 1 = 5 characters, 4 are read and 3 are kept.
    value.resize(wcsnlen(value.c_str(), bytes / sizeof(wchar_t)));
    return Narrow(value);
  }
  return std::nullopt;
}

}  // namespace tindrel::win32
