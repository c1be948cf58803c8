// Code page 936 (GBK) as Windows has it, with tables of our own so that Linux
// and Windows convert identically. The spell code walks GBK bytes; the rest of
// the program holds UTF-8, so these convert at that edge.
//
// Mapping: bytes below 0x80 are ASCII, 0x80 is the euro sign, 0xFF is U+F8F5,
// and every double-byte code (lead 0x81..0xFE, trail 0x40..0xFE except 0x7F)
// is one character, user-defined and unassigned codes in the private use area.
// Encoding never uses a best-fit substitute: a character outside the code page
// becomes '?', as WideCharToMultiByte gives it with WC_NO_BEST_FIT_CHARS.
#pragma once

#include <string>
#include <string_view>

namespace tindrel::pinyin {

inline constexpr unsigned kGbkCodePage = 936;

constexpr bool IsGbkLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
constexpr bool IsGbkTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

// Whether a text walk takes lead and trail as one double-byte character: a
// lead byte before any byte 0x40..0xFE (0x7F too, though no code uses it).
constexpr bool StartsGbkDoubleByte(unsigned char lead, unsigned char trail) {
  return IsGbkLeadByte(lead) && trail >= 0x40 && trail <= 0xFE;
}

// The character of a double-byte code, or 0 when lead and trail form none.
char16_t GbkToUnicode(unsigned char lead, unsigned char trail);

// Appends the code page 936 form of `cp` (one or two bytes). Returns false,
// appending '?', when the code page has no such character.
bool AppendGbk(std::string& out, char32_t cp);

// UTF-8 to code page 936. Characters outside it, and malformed UTF-8, become '?'.
std::string Utf8ToGbk(std::string_view utf8);

// Code page 936 to UTF-8. A byte that starts no character becomes U+FFFD.
std::string GbkToUtf8(std::string_view gbk);

}  // namespace tindrel::pinyin
