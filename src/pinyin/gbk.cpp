/*
 * Converts between UTF-8 and code page 936 by table lookup. Decoding indexes kGbkDoubleByte
 * directly, and encoding uses a reverse table that EncodingTable derives from it, so the two
 * directions agree. Both string converters copy ASCII bytes straight through and put a substitute
 * in place of what they cannot convert, so neither reports an error.
 */
#include "pinyin/gbk.h"

#include <cstdint>
#include <vector>

#include "pinyin/gbk_table.h"
#include "text/utf.h"

namespace tindrel::pinyin {
namespace {

constexpr char32_t kEuro = 0x20AC;         // single byte 0x80
constexpr char32_t kLastSingle = 0xF8F5;   // single byte 0xFF
constexpr char kDefaultChar = '?';

// Unicode (BMP) -> code page 936: 0 = none, below 0x100 a single byte, else
// lead << 8 | trail. Built once from the decoding table, which is one-to-one.
const std::vector<std::uint16_t>& EncodingTable() {
  // Initialised on the first call, once even if several threads arrive together, and only read
  // afterwards.
  static const std::vector<std::uint16_t> table = [] {
    std::vector<std::uint16_t> t(0x10000, 0);
    for (unsigned c = 0; c < 0x80; ++c) t[c] = static_cast<std::uint16_t>(c);
    t[kEuro] = 0x80;
    t[kLastSingle] = 0xFF;
    for (int lead = 0; lead < detail::kGbkLeads; ++lead) {
      for (int trail = 0; trail < detail::kGbkTrails; ++trail) {
        if (const char16_t u = detail::kGbkDoubleByte[lead][trail]; u != 0) {
          // Row 0x55 and column 0x98 give the code 0xD6D8.
          t[u] = static_cast<std::uint16_t>(((lead + 0x81) << 8) | (trail + 0x40));
        }
      }
    }
    return t;
  }();
  return table;
}

}  // namespace

char16_t GbkToUnicode(unsigned char lead, unsigned char trail) {
  if (!IsGbkLeadByte(lead) || !IsGbkTrailByte(trail)) return 0;
  return detail::kGbkDoubleByte[lead - 0x81][trail - 0x40];
}

bool AppendGbk(std::string& out, char32_t cp) {
  const std::uint16_t code = cp < 0x10000 ? EncodingTable()[cp] : 0;
  // A code of 0 means no mapping, except for U+0000, whose own code is 0 and which is appended as
  // a zero byte.
  if (code == 0 && cp != 0) {
    out += kDefaultChar;
    return false;
  }
  if (code >= 0x100) out += static_cast<char>(code >> 8);
  out += static_cast<char>(code & 0xFF);
  return true;
}

std::string Utf8ToGbk(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const auto c = static_cast<unsigned char>(utf8[pos]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++pos;
    } else {
      AppendGbk(out, text::DecodeUtf8(utf8, pos));
    }
  }
  return out;
}

std::string GbkToUtf8(std::string_view gbk) {
  std::string out;
  // Two GBK bytes become at most three in UTF-8. A lone 0x80 also becomes three, so this is an
  // estimate and the string may still grow.
  out.reserve(gbk.size() * 3 / 2);
  std::size_t pos = 0;
  while (pos < gbk.size()) {
    const auto c = static_cast<unsigned char>(gbk[pos]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++pos;
      continue;
    }
    char32_t cp = text::kReplacement;
    std::size_t length = 1;
    if (c == 0x80) {
      cp = kEuro;
    } else if (c == 0xFF) {
      cp = kLastSingle;
    } else if (pos + 1 < gbk.size()) {
      if (const char16_t u = GbkToUnicode(c, static_cast<unsigned char>(gbk[pos + 1])); u != 0) {
        cp = u;
        // Without a match the length stays 1 and the second byte is read again on its own: 0x81
        // 0x30 gives U+FFFD and then "0".
        length = 2;
      }
    }
    text::AppendUtf8(out, cp);
    pos += length;
  }
  return out;
}

}  // namespace tindrel::pinyin
