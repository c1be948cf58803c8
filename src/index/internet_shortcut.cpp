/*
 * Turns the whole file into UTF-8, then walks it line by line, with one flag telling whether the
 * wanted section has begun. The first URL key inside that section ends the walk, even when its
 * value is empty. Lines before the section and lines that are no key are passed over.
 */
#include "index/internet_shortcut.h"

#include "text/case_fold.h"
#include "text/trim.h"
#include "text/utf.h"

namespace tindrel::index {
namespace {

std::string AsUtf8(std::string_view bytes, const platform::IAnsiCodePage& ansi) {
  if (bytes.starts_with("\xFF\xFE")) {
    std::u16string wide;
    // Bytes are taken in pairs, low byte first (41 00 is "A"); an odd last byte is dropped.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return text::Utf16ToUtf8(wide);
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) return text::ToValidUtf8(bytes.substr(3));
  return ansi.FromAnsi(bytes);
}

}  // namespace

std::string InternetShortcutUrl(std::string_view bytes, const platform::IAnsiCodePage& ansi) {
  const std::string content = AsUtf8(bytes, ansi);
  std::string_view rest = content;
  bool inside = false;
  while (!rest.empty()) {
    // A carriage return alone ends a line too.
    const std::size_t end = rest.find_first_of("\r\n");
    const std::string_view line = text::Trim(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.starts_with('[')) {
      const std::size_t close = line.find(']');
      if (close == std::string_view::npos) continue;
      const bool ours = text::EqualsFoldCase(text::Trim(line.substr(1, close - 1)), "InternetShortcut");
      // Only the first section of the name counts.
      if (inside && !ours) break;
      // A second header of the same name leaves the section open; a different one has already
      // ended the loop.
      inside = inside || ours;
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!inside || equals == std::string_view::npos) continue;
    if (!text::EqualsFoldCase(text::Trim(line.substr(0, equals)), "URL")) continue;
    std::string_view value = text::Trim(line.substr(equals + 1));
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
  }
  return {};
}

}  // namespace tindrel::index
