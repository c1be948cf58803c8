/*
 * Writes and removes the per-user registry entries and the shell shortcut that start the stored
 * program path. Registration goes through helpers that create a key and write a string, and throws
 * on failure, while a deletion that fails is ignored. Registering the context menu runs its own
 * removal first and then asks the callback for the verb name, so a repeat replaces an earlier
 * name.
 */
#include "win32/system_integration.h"

#include "text/case_fold.h"
#include "win32/error.h"
#include "win32/handles.h"
#include "win32/wide.h"

#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace tindrel::win32 {
namespace {

// Opens the key for reading and writing, creating it and any absent parents, so callers need not
// build a path level by level.
UniqueRegKey CreateUserKey(const std::wstring& key) {
  UniqueRegKey opened;
  const LSTATUS status = ::RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                          KEY_READ | KEY_WRITE, nullptr, opened.put(), nullptr);
  if (status != ERROR_SUCCESS) throw Win32Error("RegCreateKeyExW(HKEY_CURRENT_USER\\" + Narrow(key) + ")", status);
  return opened;
}

void SetString(HKEY key, const wchar_t* name, const std::wstring& value, const std::wstring& where) {
  // The size is in bytes and counts the terminating null: a value of 7 characters is stored as (7
  // + 1) * 2 = 16 bytes.
  const LSTATUS status =
      ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  if (status != ERROR_SUCCESS) throw Win32Error("RegSetValueExW(" + Narrow(where) + ")", status);
}

std::filesystem::path SendToFolder() {
  wchar_t folder[MAX_PATH]{};
  CheckHResult(::SHGetFolderPathW(nullptr, CSIDL_SENDTO, nullptr, SHGFP_TYPE_CURRENT, folder),
               "SHGetFolderPathW(CSIDL_SENDTO)");
  return folder;
}

// The verbs of the program under one shell key: every name holding the
// product name, whatever its letter case.
void RemoveVerbs(const std::wstring& shell_key) {
  const UniqueRegKey key = CreateUserKey(shell_key);
  const std::string product = text::ToLowerUtf8("Tindrel");
  // The names are collected in full before the first deletion; deleting while enumerating by index
  // would shift the later subkeys and skip some.
  for (const std::wstring& name : UserSubKeyNames(shell_key)) {
    if (text::ToLowerUtf8(Narrow(name)).find(product) == std::string::npos) continue;
    // A verb that cannot be deleted is left as it is.
    ::RegDeleteTreeW(key.get(), name.c_str());
  }
}

}  // namespace

std::vector<std::wstring> UserSubKeyNames(const std::wstring& key) {
  UniqueRegKey opened;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, opened.put()) != ERROR_SUCCESS) return {};
  std::vector<std::wstring> names;
  for (DWORD index = 0;; ++index) {
    wchar_t name[256]{};
    // Goes in as the buffer's capacity with the null and comes back as the name's length without
    // it, so each round must set it again. Key names have at most 255 characters, so 256 is
    // enough.
    DWORD length = 256;
    const LSTATUS status = ::RegEnumKeyExW(opened.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) throw Win32Error("RegEnumKeyExW(HKEY_CURRENT_USER\\" + Narrow(key) + ")", status);
    names.emplace_back(name, length);
  }
  return names;
}

TSystemIntegration::TSystemIntegration(std::filesystem::path program, std::function<std::wstring()> verb_name)
    : program_(std::move(program)), verb_name_(std::move(verb_name)) {}

void TSystemIntegration::RegAutoStart() {
  const UniqueRegKey key = CreateUserKey(kRunKey);
  SetString(key.get(), kRunValue, L"\"" + program_.wstring() + L"\"", std::wstring(kRunKey) + L"\\" + kRunValue);
}

void TSystemIntegration::UnregAutoStart() {
  UniqueRegKey key;
  // Opened rather than created, so removal does not make a key that was absent.
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, key.put()) != ERROR_SUCCESS) return;
  ::RegDeleteValueW(key.get(), kRunValue);
}

std::filesystem::path TSystemIntegration::SendToLink() const { return SendToFolder() / kSendToLink; }

// COM must be initialised on the calling thread, or creating the link object fails and this
// throws.
void TSystemIntegration::RegSendTo() {
  ComPtr<IShellLinkW> link;
  CheckHResult(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.put_void()),
               "CoCreateInstance(ShellLink)");
  CheckHResult(link->SetDescription(L"Tindrel"), "IShellLinkW::SetDescription");
  CheckHResult(link->SetPath(program_.wstring().c_str()), "IShellLinkW::SetPath");
  std::wstring folder = program_.parent_path().wstring();
  if (!folder.ends_with(L'\\')) folder += L'\\';
  CheckHResult(link->SetWorkingDirectory(folder.c_str()), "IShellLinkW::SetWorkingDirectory");
  const ComPtr<IPersistFile> file = link.As<IPersistFile>();
  if (!file) throw std::runtime_error("the shell link has no IPersistFile");
  const std::filesystem::path target = SendToLink();
  CheckHResult(file->Save(target.c_str(), TRUE), "IPersistFile::Save(" + Narrow(target.wstring()) + ")");
}

void TSystemIntegration::UnregSendTo() {
  const std::filesystem::path link = SendToLink();
  if (::GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES) ::DeleteFileW(link.c_str());
}

std::wstring TSystemIntegration::VerbCommand() const { return L"\"" + program_.wstring() + L"\" \"%1\""; }

void TSystemIntegration::RegContextMenu() {
  UnregContextMenu();
  for (const wchar_t* shell_key : {kFileVerbsKey, kFolderVerbsKey}) {
    // The name again for each key, as the language may just have changed.
    const std::wstring key = std::wstring(shell_key) + L"\\" + verb_name_() + L"\\command";
    // The null name writes the key's default value, where Explorer looks for the command. The
    // temporary key handle stays open until the whole call has ended.
    SetString(CreateUserKey(key).get(), nullptr, VerbCommand(), key);
  }
}

void TSystemIntegration::UnregContextMenu() {
  RemoveVerbs(kFileVerbsKey);
  RemoveVerbs(kFolderVerbsKey);
}

}  // namespace tindrel::win32
