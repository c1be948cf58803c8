/*
 * Feeds the syllable list, the index cells and then the polyphone words with their syllables into
 * one running 64-bit hash, and writes its final state as hexadecimal; the feeding order is part of
 * the result.
 */
#include "pinyin/spell_version.h"

#include <cstdint>
#include <string_view>

#include "pinyin/py_code_index.h"

namespace tindrel::pinyin {
namespace {

// FNV-1a, 64 bits: stable across builds and platforms, unlike std::hash.
class Fingerprint {
 public:
  void Add(std::string_view bytes) {
    for (const char c : bytes) {
      // Where char is signed, a byte such as 0xB0 would widen with its upper bits set and change
      // the hash; the cast prevents that.
      value_ ^= static_cast<unsigned char>(c);
      value_ *= 0x100000001B3ull;
    }
    // An end mark, so that "ab"+"c" and "a"+"bc" differ.
    value_ ^= 0xFF;
    value_ *= 0x100000001B3ull;
  }
  void Add(std::uint16_t number) {
    // Low byte first on every machine: 0x1234 is hashed as 0x34, 0x12.
    const char bytes[] = {static_cast<char>(number & 0xFF), static_cast<char>(number >> 8)};
    Add(std::string_view(bytes, 2));
  }
  std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_ = 0xCBF29CE484222325ull;
};

}  // namespace

std::string SpellCodeVersion(const PolyPhone& polyphone) {
  Fingerprint fingerprint;
  for (const std::string_view syllable : PyMusicCode) fingerprint.Add(syllable);
  for (const auto& row : PyCodeIndex) {
    for (const std::uint16_t cell : row) fingerprint.Add(cell);
  }
  for (int n = 1; n <= polyphone.Count(); ++n) {
    fingerprint.Add(polyphone.Word(n));
    for (const std::string& syllable : polyphone.Syllables(n)) fingerprint.Add(syllable);
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(16, '0');
  std::uint64_t value = fingerprint.value();
  // Filled from the last digit backwards, so leading zeros stay: 0x1A ends in "001a".
  for (int i = 15; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
  return text;
}

}  // namespace tindrel::pinyin
