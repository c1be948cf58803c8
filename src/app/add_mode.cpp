#include "app/add_mode.h"

#include "index/file_store.h"
#include "index/path_parts.h"
#include "pinyin/builtin_words.h"
#include "win32/file_paths.h"
#include "win32/shortcut_reader.h"
#include "win32/system_clock.h"
#include "win32/wide.h"

#include <windows.h>

namespace tindrel::app {

bool RunAddMode(const std::wstring& path) {
  const win32::TSystemClock clock;
  const win32::TShortcutReader shortcuts;
  // The polyphone words of the working folder and the built-in ones, as at every start.
  pinyin::PolyPhone polyphone;
  pinyin::LoadPolyPhoneWithBuiltInWords(polyphone, L"polyphone.db", ::GetACP());
  index::TFileStore store(win32::ProgramFolder() / L"Tindrel.db", clock, shortcuts,
                          index::PinyinSpellCoder(polyphone));
  store.SyncDb();
  const std::wstring full = win32::FullPathName(path);
  if (full.empty()) return false;
  // One file, one path: stored without the \\?\ or \\.\ prefix; a device
  // is no file.
  const std::optional<std::string> plain = index::ToPlainPath(win32::Narrow(full));
  if (!plain) return false;
  // A file or a folder: either has attributes. Asked under the full name,
  // which may need its prefix to reach a long path.
  if (::GetFileAttributesW(full.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  return store.Insert(*plain, index::ftManual);
}

}  // namespace tindrel::app
