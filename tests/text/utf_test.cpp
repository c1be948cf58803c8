/*
 * Checks the conversions between UTF-8 and UTF-16 and the validity test for UTF-8. Sound text must
 * survive the trip both ways unchanged, while malformed bytes and lone surrogates become U+FFFD
 * and the text around them stays. A last sweep over byte combinations ties the validity test to
 * the repairing function, so that the two cannot drift apart.
 */
#include "text/utf.h"

#include <gtest/gtest.h>

namespace tindrel::text {
namespace {

struct RoundTrip {
  const char* name;
  std::string utf8;
  std::u16string utf16;
};

class UtfRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(UtfRoundTrip, ConvertsBothWays) {
  const auto& c = GetParam();
  EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
  EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
  EXPECT_TRUE(IsValidUtf8(c.utf8));
  EXPECT_EQ(ToValidUtf8(c.utf8), c.utf8);
}

// The astral case needs a surrogate pair: U+1F600 is four bytes in UTF-8 and the two units D83D
// DE00 in UTF-16.
INSTANTIATE_TEST_SUITE_P(
    Cases, UtfRoundTrip,
    ::testing::Values(RoundTrip{"empty", "", u""}, RoundTrip{"ascii", "notepad.exe", u"notepad.exe"},
                      RoundTrip{"latin1", "Caf\xC3\xA9", u"Caf\u00E9"},
                      RoundTrip{"chinese", "\xE8\xAE\xB0\xE4\xBA\x8B\xE6\x9C\xAC", u"\u8BB0\u4E8B\u672C"},
                      RoundTrip{"astral", "\xF0\x9F\x98\x80", u"\U0001F600"},
                      RoundTrip{"replacement_char_itself", "\xEF\xBF\xBD", u"\uFFFD"},
                      // Long enough for the eight-byte ASCII runs, with a character between them.
                      RoundTrip{"long_ascii_runs", "D:\\Program Files\\\xE8\xAE\xB0.txt",
                                u"D:\\Program Files\\\u8BB0.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

struct Malformed {
  const char* name;
  std::string utf8;
  std::u16string expected;
};

class UtfMalformed : public ::testing::TestWithParam<Malformed> {};

TEST_P(UtfMalformed, BecomesReplacementWithoutLosingTheRest) {
  const auto& c = GetParam();
  EXPECT_FALSE(IsValidUtf8(c.utf8));
  EXPECT_EQ(Utf8ToUtf16(c.utf8), c.expected);
  // The expected UTF-8 is derived from the expected UTF-16, so this check leans on Utf16ToUtf8,
  // which the round trips cover.
  EXPECT_EQ(ToValidUtf8(c.utf8), Utf16ToUtf8(c.expected));
}

// A broken sequence gives one U+FFFD for each of its bytes, not one for the whole: E8 AE at the
// end gives two, ED A0 80 gives three.
INSTANTIATE_TEST_SUITE_P(
    Cases, UtfMalformed,
    ::testing::Values(Malformed{"stray_continuation", "a\x80z", u"a\uFFFDz"},
                      Malformed{"truncated_at_end", "ab\xE8\xAE", u"ab\uFFFD\uFFFD"},
                      Malformed{"overlong_slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
                      Malformed{"encoded_surrogate", "\xED\xA0\x80x", u"\uFFFD\uFFFD\uFFFDx"},
                      Malformed{"beyond_unicode", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                      Malformed{"gbk_bytes", "\xBC\xC7", u"\uFFFD\uFFFD"},
                      Malformed{"after_a_long_ascii_run", "D:\\Program Files\\a\x80", u"D:\\Program Files\\a\uFFFD"},
                      Malformed{"inside_the_last_eight_bytes", "D:\\Program\xFF", u"D:\\Program\uFFFD"}),
    [](const auto& info) { return std::string(info.param.name); });

// The check agrees with the decoder on every lead byte followed by bytes at
// the edges of the continuation range, after a run of ASCII or alone.
TEST(IsValidUtf8, AgreesWithTheDecoder) {
  // The inner values matter because some leads narrow the second byte: E0 needs A0 or more, ED at
  // most 9F, F0 needs 90 or more, F4 at most 8F.
  const unsigned char edges[] = {0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0};
  for (const std::string prefix : {"", "D:\\Program Files\\"}) {
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
      for (const unsigned char second : edges) {
        for (const unsigned char third : edges) {
          for (const unsigned char fourth : {0x80, 0xBF, 0x41}) {
            // Cutting the same four bytes at each length also covers truncated sequences; with
            // length 1 the lead stands alone.
            for (std::size_t length = 1; length <= 4; ++length) {
              std::string text = prefix;
              const unsigned char bytes[] = {static_cast<unsigned char>(lead), second, third, fourth};
              text.append(reinterpret_cast<const char*>(bytes), length);
              ASSERT_EQ(IsValidUtf8(text), ToValidUtf8(text) == text) << ::testing::PrintToString(text);
            }
          }
        }
      }
    }
  }
}

TEST(Utf16ToUtf8, LoneSurrogatesBecomeReplacement) {
  // The literal is split before the b, which would otherwise be read as another hex digit of \xBD.
  EXPECT_EQ(Utf16ToUtf8(std::u16string{u'a', char16_t(0xD800), u'b'}), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t(0xDC00)}), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tindrel::text
