#include "win32/add_mode.h"

#include "index/file_store.h"
#include "pinyin/polyphone.h"
#include "win32/error.h"
#include "win32/shortcut_reader.h"
#include "win32/system_clock.h"
#include "win32/wide.h"

#include <windows.h>

namespace tindrel::win32 {
namespace {

std::wstring FullPath(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) ThrowLastError("GetFullPathNameW");
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length);
  }
}

}  // namespace

std::filesystem::path ProgramFolder() {
  std::wstring file(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, file.data(), static_cast<DWORD>(file.size()));
    if (length == 0) ThrowLastError("GetModuleFileNameW");
    if (length < file.size()) {
      file.resize(length);
      return std::filesystem::path(file).parent_path();
    }
    file.resize(file.size() * 2);
  }
}

bool RunAddMode(const std::wstring& path) {
  const TSystemClock clock;
  const TShortcutReader shortcuts;
  // The optional polyphone words in the working folder, as at every start.
  pinyin::PolyPhone polyphone;
  polyphone.LoadPolyPhone(L"polyphone.db", ::GetACP());
  index::TFileStore store(ProgramFolder() / L"Tindrel.db", clock, shortcuts, index::PinyinSpellCoder(polyphone));
  store.SyncDb();
  if (path.empty()) return false;
  const std::wstring full = FullPath(path);
  // A file or a folder: either has attributes.
  if (::GetFileAttributesW(full.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  return store.Insert(Narrow(full), index::ftManual);
}

}  // namespace tindrel::win32
