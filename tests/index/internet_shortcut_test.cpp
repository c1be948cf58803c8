/*
 * Checks that InternetShortcutUrl finds the address in the bytes of an Internet shortcut. A table
 * of cases supplies the file bytes and the expected address, and a fake code page stands in for
 * the system's, so the results do not depend on the machine's locale. An empty expected address
 * means that the file gives none.
 */
#include "index/internet_shortcut.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tindrel::index {
namespace {

// Latin-1 as the code page: every byte is the character of its value.
class Latin1 : public platform::IAnsiCodePage {
 public:
  // Characters above 0xFF have no byte in this code page, so they give nullopt rather than a
  // cut-off value.
  std::optional<std::string> ToAnsi(char32_t ch) const override {
    if (ch > 0xFF) return std::nullopt;
    return std::string(1, static_cast<char>(ch));
  }
  std::string FromAnsi(std::string_view bytes) const override {
    std::string utf8;
    for (const char c : bytes) {
      // Where char is signed, 0xE9 would be negative and pass the ASCII test below; the cast
      // prevents that.
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x80) {
        utf8 += c;
      } else {
        // The two-byte UTF-8 form: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
        utf8 += static_cast<char>(0xC0 | byte >> 6);
        utf8 += static_cast<char>(0x80 | (byte & 0x3F));
      }
    }
    return utf8;
  }
};

// The bytes are a std::string because the UTF-16 case contains NUL bytes, which would end a C
// string early. That case passes its length of 60 for the same reason.
struct UrlCase {
  const char* name;
  std::string bytes;
  std::string url;
};

class InternetShortcutTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(InternetShortcutTest, ReadsTheAddressAsTheShellDoes) {
  EXPECT_EQ(InternetShortcutUrl(GetParam().bytes, Latin1()), GetParam().url);
}

INSTANTIATE_TEST_SUITE_P(
    Files, InternetShortcutTest,
    ::testing::Values(
        UrlCase{"plain", "[InternetShortcut]\r\nURL=https://example.org/a?b=c\r\nIconIndex=0\r\n",
                "https://example.org/a?b=c"},
        UrlCase{"names_in_any_case_and_blanks", "  [ internetshortcut ]\n  url = http://x/ \n", "http://x/"},
        UrlCase{"other_section_first", "[Other]\r\nURL=wrong\r\n[InternetShortcut]\r\nURL=right\r\n", "right"},
        UrlCase{"only_the_first_section_counts",
                "[InternetShortcut]\r\nIconIndex=1\r\n[Other]\r\n[InternetShortcut]\r\nURL=late\r\n", ""},
        UrlCase{"first_key_wins", "[InternetShortcut]\r\nURL=one\r\nURL=two\r\n", "one"},
        UrlCase{"quotes_go", "[InternetShortcut]\r\nURL=\"http://q/\"\r\n", "http://q/"},
        UrlCase{"lone_quote_stays", "[InternetShortcut]\r\nURL=\"http://q/\r\n", "\"http://q/"},
        UrlCase{"no_address", "[InternetShortcut]\r\nIconIndex=0\r\n", ""},
        UrlCase{"code_page_bytes", "[InternetShortcut]\r\nURL=http://caf\xE9/\r\n", "http://caf\xC3\xA9/"},
        UrlCase{"utf8_mark", "\xEF\xBB\xBF[InternetShortcut]\r\nURL=http://\xE4\xB8\xAD/\r\n", "http://\xE4\xB8\xAD/"},
        UrlCase{"utf16_mark", std::string("\xFF\xFE[\0I\0n\0t\0e\0r\0n\0e\0t\0S\0h\0o\0r\0t\0c\0u\0t\0]\0\n\0U\0R\0L\0=\0"
                                          "h\0:\0/\0/\0\x2D\x4E\n\0", 60),
                "h://\xE4\xB8\xAD"},
        UrlCase{"carriage_return_ends_a_line", "[InternetShortcut]\rURL=http://a/\rIconIndex=0\r", "http://a/"},
        UrlCase{"empty_file", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tindrel::index
