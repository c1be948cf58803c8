#include "pinyin/spell_code.h"

#include <array>

#include "pinyin/gbk.h"
#include "pinyin/py_code_index.h"
#include "pinyin/spell_code_walk.h"

namespace tindrel::pinyin {
namespace detail {
namespace {

constexpr std::string_view kNoReading = "?";

// Every byte as a one-character string, ASCII letters lower-cased, so pieces
// of code can point into it.
constexpr std::array<char, 256> kLowerBytes = [] {
  std::array<char, 256> bytes{};
  for (int c = 0; c < 256; ++c) bytes[c] = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return bytes;
}();

constexpr std::array<char, 256> kBytes = [] {
  std::array<char, 256> bytes{};
  for (int c = 0; c < 256; ++c) bytes[c] = static_cast<char>(c);
  return bytes;
}();

std::string_view NoReading(int iMode) { return (iMode & fFlag2) ? kNoReading : std::string_view(); }

}  // namespace

std::string_view SingleByteCode(unsigned char c) { return {&kLowerBytes[c], 1}; }

std::string_view FirstCharacter(std::string_view syllable) {
  const bool twoBytes = syllable.size() >= 2 && StartsGbkDoubleByte(static_cast<unsigned char>(syllable[0]),
                                                                  static_cast<unsigned char>(syllable[1]));
  return syllable.substr(0, twoBytes ? 2 : 1);
}

namespace {

// The three special rows: number forms, full-width ASCII and Greek. Their
// codes are used whole, whatever fFlag1 says.
std::string_view GetEspecialCharCode(unsigned char lead, unsigned char trail, int iMode) {
  switch (lead) {
    case 0xA2:  // number forms: their value as digits
      return trail >= 0xA1 ? CharIndex[trail - 0xA1] : NoReading(iMode);
    case 0xA3:  // full-width ASCII, as it is (0xA3C1 gives "A")
      // Trails below 0xA1 are user-defined codes, not full-width characters.
      if (trail < 0xA1) return NoReading(iMode);
      return (iMode & fFlag3) ? std::string_view(&kBytes[trail - 0x80], 1) : std::string_view();
    default:  // 0xA6, Greek capitals, then small letters
      if (trail >= 0xA1 && trail <= 0xB8) return CharIndex2[trail - 0xA1];
      if (trail >= 0xC1 && trail <= 0xD8) return CharIndex2[trail - 0xC1];
      return NoReading(iMode);
  }
}

}  // namespace

std::string_view DoubleByteCode(unsigned char lead, unsigned char trail, int iMode) {
  if (lead == 0xA2 || lead == 0xA3 || lead == 0xA6) return GetEspecialCharCode(lead, trail, iMode);
  const std::uint16_t k = PyCodeIndex[lead - 0x81][trail - 0x40];
  if (k == 0) return NoReading(iMode);
  const std::string_view syllable = PyMusicCode[k];
  return (iMode & fFlag1) ? syllable : syllable.substr(0, 1);
}

}  // namespace detail

namespace {

class GbkSink {
 public:
  GbkSink(std::string& out, std::string_view split) : out_(out), split_(split) {}
  void Code(std::string_view piece) { out_.append(piece); }
  void Split() { out_.append(split_); }

 private:
  std::string& out_;
  std::string_view split_;
};

// Turns each piece back into UTF-8. Pieces are whole characters, nearly
// always ASCII (syllables, digits, kept Latin letters).
class Utf8Sink {
 public:
  Utf8Sink(std::string& out, std::string_view split) : out_(out), split_(split) {}
  void Code(std::string_view piece) {
    for (const char c : piece) {
      if (static_cast<unsigned char>(c) >= 0x80) {
        out_.append(GbkToUtf8(piece));
        return;
      }
    }
    out_.append(piece);
  }
  void Split() { out_.append(split_); }

 private:
  std::string& out_;
  std::string_view split_;
};

auto IndexedSearch(const PolyPhone& polyphone) {
  return [&polyphone](std::string_view rest) { return polyphone.SearchInPolyPhone(rest); };
}

template <class Sink>
std::string Walk(std::string_view gbk, int iMode, std::string_view split, const PolyPhone& polyphone) {
  std::string out;
  // No reserve: most codes fit in the string itself, and a reserve would cost
  // an allocation per name even when the code is empty.
  Sink sink(out, split);
  detail::WalkSpellCode(gbk, iMode, polyphone, IndexedSearch(polyphone), sink);
  return out;
}

}  // namespace

std::string MakeSpellCode(std::string_view stText, int iMode, std::string_view as_split, const PolyPhone& polyphone) {
  return Walk<GbkSink>(stText, iMode, as_split, polyphone);
}

std::string MakeSpellCodeUtf8(std::string_view text, int iMode, std::string_view as_split,
                              const PolyPhone& polyphone) {
  if (iMode < 0) return {};
  return Walk<Utf8Sink>(Utf8ToGbk(text), iMode, as_split, polyphone);
}

TSpellCodes MakeSpellCodesUtf8(std::string_view text, const PolyPhone& polyphone) {
  const std::string gbk = Utf8ToGbk(text);
  return {Walk<Utf8Sink>(gbk, fFlag1, {}, polyphone), Walk<Utf8Sink>(gbk, 0, {}, polyphone)};
}

}  // namespace tindrel::pinyin
