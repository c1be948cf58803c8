#include "win32/shortcut_reader.h"

#include "index/internet_shortcut.h"
#include "text/case_fold.h"
#include "win32/ansi_code_page.h"
#include "win32/handles.h"
#include "win32/wide.h"

#include <shlobj.h>
#include <shobjidl.h>

#include <string>

namespace tindrel::win32 {
namespace {

std::string ReadShellLink(const std::wstring& path) {
  ComPtr<IShellLinkW> link;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.put_void()))) {
    return {};
  }
  const ComPtr<IPersistFile> file = link.As<IPersistFile>();
  if (!file || FAILED(file->Load(path.c_str(), STGM_READ))) return {};
  std::wstring target(32768, L'\0');
  // GetPath reads what the link holds; only Resolve would search or ask.
  if (link->GetPath(target.data(), static_cast<int>(target.size()), nullptr, 0) != S_OK) return {};
  target.resize(::wcsnlen(target.c_str(), target.size()));
  // A link may hold its path in an ANSI code page only, which turns other
  // characters into "?" -- a character no file name has. The item list
  // beside it keeps the names in Unicode.
  if (target.find(L'?') != std::wstring::npos) {
    PIDLIST_ABSOLUTE items = nullptr;
    if (SUCCEEDED(link->GetIDList(&items)) && items) {
      std::wstring from_items(32768, L'\0');
      if (::SHGetPathFromIDListEx(items, from_items.data(), static_cast<DWORD>(from_items.size()), GPFIDL_DEFAULT)) {
        from_items.resize(::wcsnlen(from_items.c_str(), from_items.size()));
        target = std::move(from_items);
      }
      ::CoTaskMemFree(items);
    }
  }
  return Narrow(target);
}

// Internet shortcuts are small text files; a larger one is no shortcut.
constexpr DWORD kMaxInternetShortcutBytes = 1 << 20;

std::string ReadInternetShortcut(const std::wstring& path) {
  UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return {};
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart > kMaxInternetShortcutBytes) return {};
  std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  if (!bytes.empty() && !::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) {
    return {};
  }
  bytes.resize(read);
  return index::InternetShortcutUrl(bytes, TWin32AnsiCodePage());
}

}  // namespace

std::string TShortcutReader::ReadShortcutTarget(std::string_view path) const {
  const std::wstring wide = Widen(path);
  const std::size_t dot = path.rfind('.');
  const bool is_url = dot != std::string_view::npos && text::ToLowerUtf8(path.substr(dot)) == ".url";
  return is_url ? ReadInternetShortcut(wide) : ReadShellLink(wide);
}

}  // namespace tindrel::win32
