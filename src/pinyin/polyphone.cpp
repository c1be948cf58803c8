/*
 * Builds the word table from text and finds the first word that begins a given text. ParseText
 * picks the encoding, splits the content into lines and fields and converts them to GBK; Add
 * stores each word, and BuildIndex then derives the index arrays from words_. The index refers to
 * words by number, so it must be rebuilt whenever words_ changes, as both text-loading methods do
 * at their end. A search changes nothing and relies on that index being current.
 */
#include "pinyin/polyphone.h"

#include <fstream>
#include <system_error>

#include "pinyin/gbk.h"
#include "pinyin/split.h"
#include "text/trim.h"
#include "text/utf.h"

namespace tindrel::pinyin {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kSyllableSeparators = "\t ";

// Decides how a field reaches GBK: kGbk bytes are taken as they are, kUtf8 is converted character
// by character, and kAsciiOnly refuses a field with any byte from 0x80 up.
enum class FileEncoding { kUtf8, kGbk, kAsciiOnly };

bool IsAscii(std::string_view s) {
  for (const char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The field in GBK, or false when it cannot be held in GBK.
bool ToGbk(std::string_view field, FileEncoding encoding, std::string& gbk) {
  switch (encoding) {
    case FileEncoding::kGbk:
      gbk.assign(field);
      return true;
    case FileEncoding::kAsciiOnly:
      gbk.assign(field);
      return IsAscii(field);
    case FileEncoding::kUtf8:
      gbk.clear();
      // Malformed UTF-8 decodes to U+FFFD, which GBK lacks too.
      for (std::size_t pos = 0; pos < field.size();) {
        if (!AppendGbk(gbk, text::DecodeUtf8(field, pos))) return false;
      }
      return true;
  }
  return false;
}

// The fields of a line at "|". In GBK "|" (0x7C) is also a trail byte
// (亅 is 0x81 0x7C), so there only a "|" that starts a character separates.
int SplitFields(std::string_view line, FileEncoding encoding, std::vector<std::string>& fields) {
  // In UTF-8 the byte 0x7C is never part of a longer character, so a plain split is enough.
  if (encoding != FileEncoding::kGbk) return SplitParm(line, "|", fields);
  fields.clear();
  std::size_t start = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (i + 1 < line.size() &&
        StartsGbkDoubleByte(static_cast<unsigned char>(line[i]), static_cast<unsigned char>(line[i + 1]))) {
      // Steps over the trail byte: in 0x81 0x7C 0x7C only the last byte separates.
      ++i;
    } else if (line[i] == '|') {
      fields.emplace_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  // The last field is added even when empty, so a line without a separator gives one field and
  // ParseText skips it.
  fields.emplace_back(line.substr(start));
  return static_cast<int>(fields.size());
}

}  // namespace

const PolyPhone& PolyPhone::Empty() {
  static const PolyPhone empty;
  return empty;
}

void PolyPhone::Clear() {
  words_.clear();
  bucketStart_.clear();
  wordsByStart_.clear();
  oneByteWord_.fill(0);
}

bool PolyPhone::LoadPolyPhone(const std::filesystem::path& file, unsigned systemCodePage) {
  Clear();
  std::error_code error;
  // The overloads taking an error code do not throw; a path whose state cannot be read counts as
  // missing.
  if (!std::filesystem::exists(file, error) || std::filesystem::is_directory(file, error)) return false;
  std::string content;
  std::ifstream in(file, std::ios::binary);
  char buffer[8192];
  while (in) {
    in.read(buffer, sizeof buffer);
    // The last read usually comes up short and sets the fail state, but gcount still tells how
    // many bytes arrived, so the tail is kept.
    content.append(buffer, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) {
    // A read error ends the file early: keep the lines read whole.
    const std::size_t lastBreak = content.find_last_of("\r\n");
    content.resize(lastBreak == std::string::npos ? 0 : lastBreak);
  }
  LoadPolyPhoneText(content, systemCodePage);
  return true;
}

void PolyPhone::LoadPolyPhoneText(std::string_view content, unsigned systemCodePage) {
  Clear();
  ParseText(content, systemCodePage);
  BuildIndex();
}

void PolyPhone::AddPolyPhoneText(std::string_view content, unsigned systemCodePage) {
  ParseText(content, systemCodePage);
  BuildIndex();
}

void PolyPhone::ParseText(std::string_view content, unsigned systemCodePage) {
  FileEncoding encoding = systemCodePage == kGbkCodePage ? FileEncoding::kGbk : FileEncoding::kAsciiOnly;
  if (content.starts_with(kUtf8Bom)) {
    content.remove_prefix(kUtf8Bom.size());
    // Pure ASCII content keeps the encoding chosen above, since it reads the same in each of the
    // three.
    encoding = FileEncoding::kUtf8;
  } else if (!IsAscii(content) && text::IsValidUtf8(content)) {
    encoding = FileEncoding::kUtf8;
  }

  std::vector<std::string> fields;
  std::string word;
  std::string readings;
  std::size_t start = 0;
  while (start < content.size()) {
    // Either character ends a line, so CR LF yields an extra empty line, which the length test
    // below drops.
    std::size_t end = content.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = content.size();
    const std::string_view line = text::Trim(content.substr(start, end - start));
    start = end + 1;
    if (line.size() < 2 || SplitFields(line, encoding, fields) < 2) continue;
    if (!ToGbk(text::Trim(fields[0]), encoding, word) || !ToGbk(text::Trim(fields[1]), encoding, readings)) continue;
    // An empty word would match everywhere without consuming anything.
    if (word.empty()) continue;
    // The moved-from strings can be reused, because ToGbk assigns or clears its target before
    // adding to it.
    Add(std::move(word), std::move(readings));
  }
}

void PolyPhone::Add(std::string text, std::string readings) {
  Entry entry{std::move(text), std::move(readings), {}};
  // Splits the entry's own copy, as the parameter has been moved from by now.
  SplitWords(entry.readings, kSyllableSeparators, entry.syllables);
  words_.push_back(std::move(entry));
}

void PolyPhone::BuildIndex() {
  bucketStart_.clear();
  wordsByStart_.clear();
  oneByteWord_.fill(0);
  // This leaves bucketStart_ empty, so a search must test words_ before it indexes the buckets.
  if (words_.empty()) return;
  const auto byteAt = [this](std::uint32_t n, std::size_t i) {
    return static_cast<std::size_t>(static_cast<unsigned char>(words_[n - 1].text[i]));
  };
  const auto count = static_cast<std::uint32_t>(words_.size());
  // Only the first one-byte word of a byte can ever be found: it is a prefix
  // of every text the later ones are.
  for (std::uint32_t n = 1; n <= count; ++n) {
    if (words_[n - 1].text.size() == 1 && oneByteWord_[byteAt(n, 0)] == 0) oneByteWord_[byteAt(n, 0)] = n;
  }
  // Visits each bucket a word belongs to: one for a word of two or more bytes, all 256 of its
  // first byte for the first one-byte word, and none for a later duplicate of that. Counting and
  // filling both go through here, so they agree on the sizes.
  const auto forEachBucket = [&](std::uint32_t n, auto&& visit) {
    const std::size_t first = byteAt(n, 0) << 8;
    if (words_[n - 1].text.size() > 1) {
      visit(first | byteAt(n, 1));
    } else if (oneByteWord_[byteAt(n, 0)] == n) {
      for (std::size_t second = 0; second < 256; ++second) visit(first | second);
    }
  };
  // A counting sort into the buckets keeps file order inside each one.
  constexpr std::size_t kBuckets = 0x10000;
  bucketStart_.assign(kBuckets + 1, 0);
  // Counts go one place up so that the running sum turns them into starts: bucket sizes 2, 0, 1
  // become 0, 2, 2, 3.
  for (std::uint32_t n = 1; n <= count; ++n) forEachBucket(n, [this](std::size_t k) { ++bucketStart_[k + 1]; });
  for (std::size_t k = 0; k < kBuckets; ++k) bucketStart_[k + 1] += bucketStart_[k];
  wordsByStart_.resize(bucketStart_[kBuckets]);
  // A copy serves as the write positions, because bucketStart_ must keep the starts for the
  // search.
  std::vector<std::uint32_t> next(bucketStart_.begin(), bucketStart_.end() - 1);
  for (std::uint32_t n = 1; n <= count; ++n) {
    forEachBucket(n, [&](std::size_t k) { wordsByStart_[next[k]++] = n; });
  }
}

int PolyPhone::SearchInPolyPhone(std::string_view as_text) const {
  if (words_.empty() || as_text.empty()) return 0;
  const auto first = static_cast<unsigned char>(as_text[0]);
  // A text of one byte has no second byte to form a bucket, and only a one-byte word can be its
  // prefix.
  if (as_text.size() == 1) return static_cast<int>(oneByteWord_[first]);
  const std::size_t bucket = static_cast<std::size_t>(first) << 8 | static_cast<unsigned char>(as_text[1]);
  // The first match in file order wins, not the longest: with "a" listed before "ab", the text
  // "abc" finds "a".
  for (std::uint32_t k = bucketStart_[bucket]; k < bucketStart_[bucket + 1]; ++k) {
    const std::uint32_t n = wordsByStart_[k];
    if (as_text.starts_with(words_[n - 1].text)) return static_cast<int>(n);
  }
  return 0;
}

}  // namespace tindrel::pinyin
