// The polyphone table: whole words whose reading overrides the per-character
// one (重庆 is chongqing, not zhongqing). Loaded once from "polyphone.db", one
// word per line: word|syllable syllable ...
//
// Words are held in GBK, the form the spell code walks. The file is read in
// the system code page, or as UTF-8 when it is valid UTF-8 or starts with a
// byte-order mark. Lookups are indexed by the word's first two bytes, so the
// walk tries only the words that can start at a position, in file order.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tindrel::pinyin {

class PolyPhone {
 public:
  // An empty table, for callers without one.
  static const PolyPhone& Empty();

  // Replaces the table with the words of `file`. Returns false, leaving the
  // table empty, when there is no such file. A read error keeps the words
  // read until then. systemCodePage is the ANSI code page of the system: only
  // 936 is known here; under any other a line with non-ASCII bytes is skipped
  // unless the file is UTF-8.
  bool LoadPolyPhone(const std::filesystem::path& file, unsigned systemCodePage);

  // Replaces the table with the words of a file's content (see LoadPolyPhone).
  void LoadPolyPhoneText(std::string_view content, unsigned systemCodePage);

  // Appends the words of a file's content after those already loaded, which
  // therefore win where both would match. The content's encoding is judged
  // on its own.
  void AddPolyPhoneText(std::string_view content, unsigned systemCodePage);

  void Clear();

  // The number (from 1, in file order) of the first word that is a byte-wise
  // prefix of the GBK text as_text, or 0.
  int SearchInPolyPhone(std::string_view as_text) const;

  int Count() const { return static_cast<int>(words_.size()); }
  bool IsEmpty() const { return words_.empty(); }

  // Word number n (1 .. Count()): its GBK text, its readings as written, and
  // those readings split at blanks and tabs.
  const std::string& Word(int n) const { return words_[static_cast<std::size_t>(n - 1)].text; }
  const std::string& Readings(int n) const { return words_[static_cast<std::size_t>(n - 1)].readings; }
  std::span<const std::string> Syllables(int n) const { return words_[static_cast<std::size_t>(n - 1)].syllables; }

 private:
  struct Entry {
    std::string text;
    std::string readings;
    std::vector<std::string> syllables;
  };

  void Add(std::string text, std::string readings);
  void ParseText(std::string_view content, unsigned systemCodePage);
  void BuildIndex();

  std::vector<Entry> words_;
  // Word numbers grouped by the first two bytes (index byte0 << 8 | byte1), in
  // file order: bucket k is wordsByStart_[bucketStart_[k] .. bucketStart_[k + 1]).
  // A one-byte word sits in every bucket of its byte.
  std::vector<std::uint32_t> bucketStart_;
  std::vector<std::uint32_t> wordsByStart_;
  // The first one-byte word per byte, for a one-byte text.
  std::array<std::uint32_t, 256> oneByteWord_{};
};

}  // namespace tindrel::pinyin
