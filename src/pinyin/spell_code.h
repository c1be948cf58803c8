// The pinyin spell code of a text: the full Mandarin syllables (记事本 ->
// jishiben) or their initials (jsb), so that Chinese names are found by typing
// Latin letters. The index store keeps both beside each entry's name.
//
// MakeSpellCode works on GBK bytes. The rest of the program calls the UTF-8
// entry points, which convert to GBK (code page 936) for the walk: a character
// outside GBK has no reading and adds nothing to the full or initial code.
#pragma once

#include <string>
#include <string_view>

#include "pinyin/polyphone.h"

namespace tindrel::pinyin {

// iMode bits. A negative iMode gives an empty code.
inline constexpr int fFlag1 = 1;  // whole syllables; clear: the first letter of each
inline constexpr int fFlag2 = 2;  // "?" for a double-byte character without a reading
inline constexpr int fFlag3 = 4;  // keep single-byte characters (lower-cased) and full-width ASCII

// The spell code of the GBK text stText. as_split follows the code of every
// double-byte character (even an empty one) and every syllable of a polyphone
// word. Polyphone words of `polyphone` override the per-character readings.
std::string MakeSpellCode(std::string_view stText, int iMode, std::string_view as_split = {},
                          const PolyPhone& polyphone = PolyPhone::Empty());

// The same for UTF-8 text; the result is UTF-8 and as_split is UTF-8.
std::string MakeSpellCodeUtf8(std::string_view text, int iMode, std::string_view as_split = {},
                              const PolyPhone& polyphone = PolyPhone::Empty());

// Both codes the index keeps for a name, converting it once:
// full = iMode 1 (jishiben), initials = iMode 0 (jsb).
struct TSpellCodes {
  std::string full;
  std::string initials;
};
TSpellCodes MakeSpellCodesUtf8(std::string_view text, const PolyPhone& polyphone = PolyPhone::Empty());

}  // namespace tindrel::pinyin
