/*
 * Lower-cases UTF-8 text onto the end of the caller's string. ASCII bytes are converted in place;
 * longer sequences are decoded, mapped by range arithmetic and encoded again.
 */
#include "search/text_lower.h"

#include "text/utf.h"

namespace tindrel::search {
namespace {

// Interim mapping until the shared Unicode case tables are in: ASCII, Latin-1,
// Latin Extended-A, Greek and Cyrillic.
char32_t LowerCodePoint(char32_t cp) {
  if (cp >= 'A' && cp <= 'Z') return cp + 0x20;
  if ((cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)) return cp + 0x20;
  if (cp >= 0x100 && cp <= 0x17F) {
    if (cp == 0x130) return 'i';
    // Tested ahead of the parity rule, which would turn the even 0x178 into 0x179.
    if (cp == 0x178) return 0xFF;
    // In these stretches the capitals are the odd code points, so 0x139 gives 0x13A; elsewhere in
    // the block they are the even ones, so 0x100 gives 0x101.
    const bool odd_upper = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
    if (odd_upper) return (cp % 2 == 1) ? cp + 1 : cp;
    if (cp == 0x138 || cp == 0x149 || cp == 0x17F) return cp;
    return (cp % 2 == 0) ? cp + 1 : cp;
  }
  if (cp >= 0x391 && cp <= 0x3AB && cp != 0x3A2) return cp + 0x20;
  if (cp >= 0x410 && cp <= 0x42F) return cp + 0x20;
  if (cp >= 0x400 && cp <= 0x40F) return cp + 0x50;
  return cp;
}

}  // namespace

void AppendLower(std::string& out, std::string_view utf8) {
  out.reserve(out.size() + utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const auto c = static_cast<unsigned char>(utf8[pos]);
    if (c < 0x80) {
      out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
      ++pos;
      continue;
    }
    text::AppendUtf8(out, LowerCodePoint(text::DecodeUtf8(utf8, pos)));
  }
}

}  // namespace tindrel::search
