// Unicode case mapping for caseless comparison and lower-casing, over every
// letter of Unicode (É/é, Ä/ä, Ω/ω, Cyrillic, Armenian, Deseret...), not only
// ASCII. Both mappings are one code point to one (the "simple" Unicode
// mappings), so a text keeps its number of characters:
//
//   FoldCase    case folding, the form for comparing without case: ß stays ß,
//               final ς folds to σ like Σ does.
//   ToLower     the lower-case letter: ς stays ς, İ becomes i.
//
// Text functions take and give UTF-8; a malformed byte becomes U+FFFD, as in
// text/utf.h. ASCII runs take a fast path without decoding.
#pragma once

#include "text/case_fold_table.h"

#include <string>
#include <string_view>

namespace tindrel::text {

namespace detail {

inline char32_t MapCase(char32_t cp, const std::uint8_t* blocks, const std::int32_t (*deltas)[kCaseBlockSize]) noexcept {
  if (cp >= kCaseTableLimit) return cp;
  return static_cast<char32_t>(static_cast<std::int32_t>(cp) +
                               deltas[blocks[cp / kCaseBlockSize]][cp % kCaseBlockSize]);
}

}  // namespace detail

inline char32_t FoldCase(char32_t cp) noexcept {
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + ('a' - 'A') : cp;
  return detail::MapCase(cp, detail::kFoldBlocks, detail::kFoldDeltas);
}

inline char32_t ToLower(char32_t cp) noexcept {
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + ('a' - 'A') : cp;
  return detail::MapCase(cp, detail::kLowerBlocks, detail::kLowerDeltas);
}

// The case-folded form of a text.
std::string FoldCase(std::string_view utf8);

// The lower-cased form of a text.
std::string ToLowerUtf8(std::string_view utf8);

// Appending forms, for callers that reuse one buffer.
void AppendFoldCase(std::string& out, std::string_view utf8);
void AppendToLower(std::string& out, std::string_view utf8);

// Compares two texts as their case-folded forms would compare code point by
// code point: negative, zero or positive. Zero exactly when FoldCase(a) ==
// FoldCase(b). This is a total order, fit for an index (UTF-8 byte order is
// code point order).
int CompareFoldCase(std::string_view a, std::string_view b) noexcept;

inline bool EqualsFoldCase(std::string_view a, std::string_view b) noexcept { return CompareFoldCase(a, b) == 0; }

}  // namespace tindrel::text
