#include "settings/config_text.h"

#include <array>
#include <optional>

#include "settings/ascii.h"
#include "text/utf.h"

namespace tindrel::settings {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::size_t kByteDigits = 2;
constexpr std::size_t kCharacterDigits = 4;

// "&#x...;" with at least minDigits upper-case hexadecimal digits: two for a
// code page byte, four for a character, so that a character never reads back
// as a byte reference.
void AppendHexReference(std::string& out, char32_t value, std::size_t minDigits) {
  std::string digits;
  do {
    digits.insert(digits.begin(), kHexDigits[value & 0x0F]);
    value >>= 4;
  } while (value != 0);
  if (digits.size() < minDigits) digits.insert(0, minDigits - digits.size(), '0');
  out += "&#x";
  out += digits;
  out += ';';
}

struct Entity {
  std::string_view name;
  char ch;
};

constexpr std::array<Entity, 5> kEntities = {{
    {"quot", '"'},
    {"amp", '&'},
    {"apos", '\''},
    {"lt", '<'},
    {"gt", '>'},
}};

// What one "&...;" stands for.
struct Reference {
  std::size_t length;  // of the whole reference, "&" to ";"
  char32_t value;      // an entity's character, or the referenced number
  bool character;      // a character rather than a code page byte
};

// The longest reference worth looking at: "&#x10FFFF;" and a few leading zeros.
constexpr std::size_t kMaxReferenceLength = 16;

std::optional<Reference> ParseReference(std::string_view raw) {
  const std::size_t semicolon = raw.substr(0, kMaxReferenceLength).find(';');
  if (semicolon == std::string_view::npos || semicolon < 2) return std::nullopt;
  const std::string_view body = raw.substr(1, semicolon - 1);
  if (body[0] != '#') {
    for (const Entity& entity : kEntities) {
      if (EqualsNoCase(body, entity.name)) return Reference{semicolon + 1, static_cast<unsigned char>(entity.ch), true};
    }
    return std::nullopt;
  }
  std::string_view digits = body.substr(1);
  unsigned base = 10;
  if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
    base = 16;
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  char32_t value = 0;
  for (const char c : digits) {
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && ToLowerAscii(c) >= 'a' && ToLowerAscii(c) <= 'f') {
      digit = static_cast<unsigned>(ToLowerAscii(c) - 'a' + 10);
    } else {
      return std::nullopt;
    }
    value = value * base + digit;
    if (value > 0x10FFFF) return std::nullopt;
  }
  if (value >= 0xD800 && value <= 0xDFFF) return std::nullopt;
  // Byte references are decimal or have at most two hexadecimal digits.
  const bool character = value > 0xFF || (base == 16 && digits.size() > kByteDigits);
  return Reference{semicolon + 1, value, character};
}

// Collects bytes until their encoding is known, then decodes them in one go,
// so that a multi-byte character split between a reference and a raw byte
// still decodes as one character.
class ByteRun {
 public:
  ByteRun(std::string& out, const platform::IAnsiCodePage& ansi) : out_(out), ansi_(ansi) {}
  ByteRun(const ByteRun&) = delete;
  ByteRun& operator=(const ByteRun&) = delete;

  void Add(unsigned char byte, TRawEncoding encoding) {
    if (byte >= 0x80) {
      if (encoding_ && *encoding_ != encoding) Flush();
      encoding_ = encoding;
    }
    bytes_ += static_cast<char>(byte);
  }

  void Flush() {
    if (!encoding_) {
      out_ += bytes_;  // plain ASCII
    } else if (*encoding_ == TRawEncoding::Ansi) {
      out_ += ansi_.FromAnsi(bytes_);
    } else {
      out_ += text::ToValidUtf8(bytes_);
    }
    bytes_.clear();
    encoding_.reset();
  }

 private:
  std::string& out_;
  const platform::IAnsiCodePage& ansi_;
  std::string bytes_;
  std::optional<TRawEncoding> encoding_;
};

void AppendAscii(std::string& out, char c) {
  for (const Entity& e : kEntities) {
    if (e.ch == c) {
      out += '&';
      out += e.name;
      out += ';';
      return;
    }
  }
  out += c;
}

}  // namespace

std::string EncodeConfigText(std::string_view value, const platform::IAnsiCodePage& ansi) {
  std::string out;
  for (std::size_t pos = 0; pos < value.size();) {
    const char32_t cp = text::DecodeUtf8(value, pos);
    if (cp < 0x80) {
      AppendAscii(out, static_cast<char>(cp));
      continue;
    }
    const std::optional<std::string> bytes = ansi.ToAnsi(cp);
    if (!bytes) {
      AppendHexReference(out, cp, kCharacterDigits);
      continue;
    }
    for (const char b : *bytes) {
      const auto byte = static_cast<unsigned char>(b);
      if (byte >= 0x80) {
        AppendHexReference(out, byte, kByteDigits);
      } else {
        AppendAscii(out, b);  // a trail byte in the ASCII range
      }
    }
  }
  return out;
}

std::string DecodeConfigText(std::string_view raw, TRawEncoding encoding, const platform::IAnsiCodePage& ansi) {
  std::string out;
  ByteRun run(out, ansi);
  for (std::size_t pos = 0; pos < raw.size();) {
    if (raw[pos] == '&') {
      if (const std::optional<Reference> ref = ParseReference(raw.substr(pos))) {
        pos += ref->length;
        if (!ref->character || ref->value < 0x80) {
          run.Add(static_cast<unsigned char>(ref->value), TRawEncoding::Ansi);
        } else {
          run.Flush();
          text::AppendUtf8(out, ref->value);
        }
        continue;
      }
    }
    run.Add(static_cast<unsigned char>(raw[pos]), encoding);
    ++pos;
  }
  run.Flush();
  return out;
}

}  // namespace tindrel::settings
