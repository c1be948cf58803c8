/*
 * Loads the file before appending the built-in words, because loading clears the table; a missing
 * file still leaves the built-in words.
 */
#include "pinyin/builtin_words.h"

namespace tindrel::pinyin {

bool LoadPolyPhoneWithBuiltInWords(PolyPhone& table, const std::filesystem::path& file, unsigned systemCodePage) {
  const bool found = table.LoadPolyPhone(file, systemCodePage);
  table.AddPolyPhoneText(BuiltInWords, systemCodePage);
  return found;
}

}  // namespace tindrel::pinyin
