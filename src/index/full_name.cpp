/*
 * Joins a name and its spell codes into one search text, leaving the codes to a coder passed in.
 */
#include "index/full_name.h"

namespace tindrel::index {

SpellCoder PinyinSpellCoder(const pinyin::PolyPhone& polyphone) {
  return [&polyphone](std::string_view name) { return pinyin::MakeSpellCodesUtf8(name, polyphone); };
}

std::string BuildFullName(std::string_view file_name, const SpellCoder& spell) {
  std::string full_name(file_name);
  // Calling an empty std::function would throw, so it is tested before use.
  if (!spell || file_name.empty()) return full_name;
  const TSpellCodes codes = spell(file_name);
  for (const std::string* code : {&codes.full, &codes.initials}) {
    if (code->empty()) continue;
    full_name += ' ';
    full_name += *code;
  }
  return full_name;
}

}  // namespace tindrel::index
