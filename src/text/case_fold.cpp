/*
 * Maps UTF-8 text one code point at a time and compares two texts without regard to case.
 * AppendMapped is the shared loop, instantiated once with FoldCase and once with ToLower; the
 * functions that return a string start from an empty buffer and go through the appending ones.
 * CompareFoldCase builds no strings: it walks both texts through NextFolded and stops at the first
 * difference.
 */
#include "text/case_fold.h"

#include "text/utf.h"

namespace tindrel::text {
namespace {

template <char32_t (*Map)(char32_t) noexcept>
void AppendMapped(std::string& out, std::string_view utf8) {
  // A first guess at the size: a malformed byte grows to three bytes, and the appends then enlarge
  // the buffer.
  out.reserve(out.size() + utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    // A run of ASCII is copied whole, then lowered in place.
    if (const std::size_t end = AsciiPrefix(utf8, pos); end > pos) {
      const std::size_t at = out.size();
      out.append(utf8.substr(pos, end - pos));
      for (auto it = out.begin() + static_cast<std::ptrdiff_t>(at); it != out.end(); ++it) {
        if (*it >= 'A' && *it <= 'Z') *it = static_cast<char>(*it + ('a' - 'A'));
      }
      pos = end;
      if (pos == utf8.size()) break;
    }
    const std::size_t start = pos;
    const char32_t cp = DecodeUtf8(utf8, pos);
    const char32_t mapped = Map(cp);
    // A malformed byte also decodes to kReplacement, and copying the source would carry that byte
    // into the output, so U+FFFD is written out instead.
    if (mapped == cp && cp != kReplacement) {
      out.append(utf8.substr(start, pos - start));  // most characters map to themselves
    } else {
      AppendUtf8(out, mapped);
    }
  }
}

// The next code point of `s` at `pos`, folded.
char32_t NextFolded(std::string_view s, std::size_t& pos) noexcept {
  // Needs pos < s.size(); CompareFoldCase checks this for both texts before it calls.
  const auto c = static_cast<unsigned char>(s[pos]);
  if (c < 0x80) {
    ++pos;
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
  }
  return FoldCase(DecodeUtf8(s, pos));
}

}  // namespace

// The type of Map picks the char32_t overload of FoldCase, not the one that takes a text.
void AppendFoldCase(std::string& out, std::string_view utf8) { AppendMapped<FoldCase>(out, utf8); }

void AppendToLower(std::string& out, std::string_view utf8) { AppendMapped<ToLower>(out, utf8); }

std::string FoldCase(std::string_view utf8) {
  std::string out;
  AppendFoldCase(out, utf8);
  return out;
}

std::string ToLowerUtf8(std::string_view utf8) {
  std::string out;
  AppendToLower(out, utf8);
  return out;
}

int CompareFoldCase(std::string_view a, std::string_view b) noexcept {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    // Equal ASCII characters fold alike: no need to fold them.
    if (a[i] == b[j] && static_cast<unsigned char>(a[i]) < 0x80) {
      ++i;
      ++j;
      continue;
    }
    const char32_t x = NextFolded(a, i);
    const char32_t y = NextFolded(b, j);
    // "Straße" against "STRASSE" gets here at ß (0xDF) and s (0x73), so the result is 1.
    if (x != y) return x < y ? -1 : 1;
  }
  // One text has run out with no difference found, so the longer one sorts last: "abc" against
  // "AB" gives 1.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace tindrel::text
