/*
 * Converts between UTF-8, UTF-16 and single code points, and checks UTF-8. DecodeUtf8 and
 * AppendUtf8 are the two primitives: the converters loop over them, so malformed input is replaced
 * in one place on the way in and one on the way out. IsValidUtf8 applies the same rules with byte
 * ranges and builds no code points. AsciiPrefix is the shortcut past plain ASCII.
 */
#include "text/utf.h"

#include <cstdint>
#include <cstring>

namespace tindrel::text {
namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

bool IsSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

}  // namespace

// Needs pos < s.size(). The lead byte gives the length and the first bits, and each continuation
// byte adds six more: E2 82 AC goes 0x2, 0x82, 0x20AC. `min` is the smallest value that needs this
// length.
char32_t DecodeUtf8(std::string_view s, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(s[pos]);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  std::size_t length = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, min = 0x10000;
  } else {
    ++pos;
    return kReplacement;
  }
  if (pos + length > s.size()) {
    ++pos;
    return kReplacement;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(s[pos + i]);
    if (!IsContinuation(c)) {
      // Advancing by one byte, not by `length`, keeps a good character that follows a broken
      // sequence: E2 82 41 reads as U+FFFD, U+FFFD, A.
      ++pos;
      return kReplacement;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  if (cp < min || cp > 0x10FFFF || IsSurrogate(cp)) {
    ++pos;
    return kReplacement;
  }
  pos += length;
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  // With this check the output stays valid UTF-8 whatever value the caller passes.
  if (cp > 0x10FFFF || IsSurrogate(cp)) cp = kReplacement;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    // U+1F600 becomes F0 9F 98 80: three bits in the lead byte, then three groups of six.
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::size_t AsciiPrefix(std::string_view s, std::size_t pos) noexcept {
  // Eight bytes at a time: paths and names are mostly ASCII.
  for (std::uint64_t word = 0; pos + sizeof word <= s.size(); pos += sizeof word) {
    // memcpy reads the word from any alignment.
    std::memcpy(&word, s.data() + pos, sizeof word);
    // A set top bit marks a non-ASCII byte somewhere in the word. Which byte it is would depend on
    // byte order, so the loop below finds it one byte at a time.
    if ((word & 0x8080808080808080u) != 0) break;
  }
  while (pos < s.size() && static_cast<unsigned char>(s[pos]) < 0x80) ++pos;
  return pos;
}

bool IsValidUtf8(std::string_view s) {
  // The sequences DecodeUtf8 accepts, checked in place: no overlong forms,
  // no surrogates, nothing past U+10FFFF.
  const auto byte = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const auto continues = [&](std::size_t from, std::size_t count) {
    // This must come before any look at the second byte, which may lie past the end of the text.
    if (from + count > s.size()) return false;
    for (std::size_t i = from; i < from + count; ++i) {
      if (!IsContinuation(byte(i))) return false;
    }
    return true;
  };
  std::size_t pos = 0;
  while ((pos = AsciiPrefix(s, pos)) < s.size()) {
    const unsigned char lead = byte(pos);
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
      if (!continues(pos + 1, 1)) return false;
      pos += 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      if (!continues(pos + 1, 2)) return false;
      const unsigned char second = byte(pos + 1);
      // E0 with a second byte below A0 would be under U+0800, and ED with A0 or more starts the
      // surrogates at U+D800.
      if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0)) return false;
      pos += 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      if (!continues(pos + 1, 3)) return false;
      const unsigned char second = byte(pos + 1);
      // F0 below 90 would be under U+10000, and F4 from 90 on starts at 0x110000.
      if ((lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) return false;
      pos += 4;
    } else {
      return false;
    }
  }
  return true;
}

std::string ToValidUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t pos = 0; pos < s.size();) AppendUtf8(out, DecodeUtf8(s, pos));
  return out;
}

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  // Enough for any input: a UTF-8 sequence gives no more UTF-16 units than it has bytes.
  out.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) {
    const char32_t cp = DecodeUtf8(s, pos);
    if (cp < 0x10000) {
      out += static_cast<char16_t>(cp);
    } else {
      // U+1F600 less 0x10000 is 0xF600; its high ten bits give D83D and its low ten DE00.
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    // Only a high surrogate directly followed by a low one is joined; the extra ++i then steps
    // over the low one.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    AppendUtf8(out, cp);  // a lone surrogate becomes U+FFFD there
  }
  return out;
}

}  // namespace tindrel::text
