#include "win32/add_mode.h"

#include "index/file_store.h"
#include "pinyin/builtin_words.h"
#include "win32/file_paths.h"
#include "win32/shortcut_reader.h"
#include "win32/system_clock.h"
#include "win32/wide.h"

#include <windows.h>

namespace tindrel::win32 {

bool RunAddMode(const std::wstring& path) {
  const TSystemClock clock;
  const TShortcutReader shortcuts;
  // The polyphone words of the working folder and the built-in ones, as at every start.
  pinyin::PolyPhone polyphone;
  pinyin::LoadPolyPhoneWithBuiltInWords(polyphone, L"polyphone.db", ::GetACP());
  index::TFileStore store(ProgramFolder() / L"Tindrel.db", clock, shortcuts, index::PinyinSpellCoder(polyphone));
  store.SyncDb();
  const std::wstring full = FullPathName(path);
  if (full.empty()) return false;
  // A file or a folder: either has attributes.
  if (::GetFileAttributesW(full.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  return store.Insert(Narrow(full), index::ftManual);
}

}  // namespace tindrel::win32
