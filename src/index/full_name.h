// The search text of an entry: its name followed by the pinyin of the name's
// Chinese characters, whole syllables then initials (记事本 gives
// "记事本 jishiben jsb"), so that Chinese names are found by Latin letters.
#pragma once

#include "pinyin/polyphone.h"
#include "pinyin/spell_code.h"

#include <functional>
#include <string>
#include <string_view>

namespace tindrel::index {

// Both spell codes of a name: full syllables (mode 1) and initials (mode 0).
using pinyin::TSpellCodes;

// Computes the spell codes of a UTF-8 name. The store takes one from whoever
// owns the pinyin tables; an empty function means no codes.
using SpellCoder = std::function<TSpellCodes(std::string_view name)>;

// The spell coder of the pinyin tables, whose polyphone words override the
// readings of single characters. `polyphone` must outlive the coder.
SpellCoder PinyinSpellCoder(const pinyin::PolyPhone& polyphone = pinyin::PolyPhone::Empty());

// FileName, then " " and the full code when there is one, then " " and the
// initials when there are any. A name without Chinese characters is its own
// search text.
std::string BuildFullName(std::string_view file_name, const SpellCoder& spell);

}  // namespace tindrel::index
