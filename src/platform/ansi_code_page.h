// The system's ANSI code page, the byte encoding older file formats use for
// text. The core holds UTF-8; where a rule is stated on these bytes (the
// settings file's character references) it converts at that rule's edge.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tindrel::platform {

class IAnsiCodePage {
 public:
  virtual ~IAnsiCodePage() = default;

  // The bytes of one character in the code page, or nothing when the code
  // page has no exact form for it (no best-fit substitutes).
  virtual std::optional<std::string> ToAnsi(char32_t ch) const = 0;

  // Code page bytes as UTF-8 text. A byte sequence the code page cannot
  // decode becomes a substitute character (U+FFFD); nothing is dropped.
  virtual std::string FromAnsi(std::string_view bytes) const = 0;
};

}  // namespace tindrel::platform
