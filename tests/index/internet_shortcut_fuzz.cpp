// The Internet shortcut reader on arbitrary file bytes: it never crashes,
// gives UTF-8, and an address it gives reads back from a file of its own.
#include "index/internet_shortcut.h"
#include "text/utf.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

// ASCII only as the code page; other bytes become U+FFFD.
class AsciiCodePage : public tindrel::platform::IAnsiCodePage {
 public:
  std::optional<std::string> ToAnsi(char32_t ch) const override {
    if (ch >= 0x80) return std::nullopt;
    return std::string(1, static_cast<char>(ch));
  }
  std::string FromAnsi(std::string_view bytes) const override {
    std::string utf8;
    for (const char c : bytes) utf8 += static_cast<unsigned char>(c) < 0x80 ? std::string(1, c) : "\xEF\xBF\xBD";
    return utf8;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const AsciiCodePage ansi;
  const std::string url =
      tindrel::index::InternetShortcutUrl(std::string_view(reinterpret_cast<const char*>(data), size), ansi);
  if (!tindrel::text::IsValidUtf8(url)) std::abort();
  if (url.find_first_of("\r\n") != std::string::npos) std::abort();
  const std::string again = tindrel::index::InternetShortcutUrl(
      "\xEF\xBB\xBF[InternetShortcut]\r\nURL=\"" + url + "\"\r\n", ansi);
  if (again != url) std::abort();
  return 0;
}
