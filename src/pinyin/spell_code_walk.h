// The spell code walk over GBK bytes, shared by the GBK and UTF-8 entry points
// of spell_code.h. It is a template over the polyphone search so that the
// benchmark can compare the indexed table with a plain scan; everyone else
// calls spell_code.h.
//
// A position starts a double-byte character when its byte is a lead byte
// (0x81..0xFE) and the next one is 0x40..0xFE; any other byte, 0xFF included,
// is a single-byte character. Pieces of code go to a sink: Code(piece) for text,
// Split() after each double-byte character and polyphone syllable.
#pragma once

#include <string_view>

#include "pinyin/gbk.h"
#include "pinyin/polyphone.h"
#include "pinyin/spell_code.h"

namespace tindrel::pinyin::detail {

// The code of the double-byte character lead, trail (no polyphone word there).
std::string_view DoubleByteCode(unsigned char lead, unsigned char trail, int iMode);

// A single-byte character as the code keeps it: ASCII letters lower-cased.
std::string_view SingleByteCode(unsigned char c);

// The first character (one or two bytes) of a GBK syllable.
std::string_view FirstCharacter(std::string_view syllable);

// search(rest) returns the number of the polyphone word that rest starts
// with, or 0.
template <class Search, class Sink>
void WalkSpellCode(std::string_view text, int iMode, const PolyPhone& polyphone, Search&& search, Sink& sink) {
  if (iMode < 0) return;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto a = static_cast<unsigned char>(text[i]);
    const auto b = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (!StartsGbkDoubleByte(a, b)) {
      if (iMode & fFlag3) sink.Code(SingleByteCode(a));
      ++i;
      continue;
    }
    if (const int word = polyphone.IsEmpty() ? 0 : search(text.substr(i)); word != 0) {
      for (const std::string& syllable : polyphone.Syllables(word)) {
        sink.Code((iMode & fFlag1) ? std::string_view(syllable) : FirstCharacter(syllable));
        sink.Split();
      }
      i += polyphone.Word(word).size();
      continue;
    }
    sink.Code(DoubleByteCode(a, b, iMode));
    sink.Split();
    i += 2;
  }
}

}  // namespace tindrel::pinyin::detail
