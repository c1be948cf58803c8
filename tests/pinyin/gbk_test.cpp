#include "pinyin/gbk.h"

#include <gtest/gtest.h>

#include <string>

namespace tindrel::pinyin {
namespace {

// Known code page 936 codes, including its corners: the euro byte, the 0xFF
// byte, the user-defined areas and the unassigned codes in private use.
struct Mapping {
  const char* name;
  std::string utf8;
  std::string gbk;
};

class GbkMapping : public ::testing::TestWithParam<Mapping> {};

TEST_P(GbkMapping, ConvertsBothWays) {
  const auto& c = GetParam();
  EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk);
  EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GbkMapping,
    ::testing::Values(Mapping{"ascii", "notepad.exe", "notepad.exe"},
                      Mapping{"nul", std::string(1, '\0'), std::string(1, '\0')},
                      Mapping{"common_characters", "记事本", "\xBC\xC7\xCA\xC2\xB1\xBE"},
                      Mapping{"first_extension_code", "丂", "\x81\x40"},
                      Mapping{"last_common_code", "齄", "\xF7\xFE"},
                      Mapping{"euro_single_byte", "€", "\x80"},
                      Mapping{"byte_ff", "\uF8F5", "\xFF"},
                      Mapping{"middle_dot_and_em_dash", "·—", "\xA1\xA4\xA1\xAA"},
                      Mapping{"first_user_defined_area", "\uE000\uE233", "\xAA\xA1\xAF\xFE"},
                      Mapping{"second_user_defined_area", "\uE234\uE4C5", "\xF8\xA1\xFE\xFE"},
                      Mapping{"third_user_defined_area", "\uE4C6\uE765", "\xA1\x40\xA7\xA0"},
                      Mapping{"unassigned_codes", "\uE766\uE864", "\xA2\xAB\xFE\xA0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8ToGbk, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToGbk("a\U0001F600b"), "a?b");
  EXPECT_EQ(Utf8ToGbk("한"), "?");
  EXPECT_EQ(Utf8ToGbk("\u00A5"), "?");  // no best fit to the full-width yen sign
  EXPECT_EQ(Utf8ToGbk("\xE8\xAE"), "??");  // malformed UTF-8
}

TEST(AppendGbk, ReportsCharactersOutsideTheCodePage) {
  std::string out;
  EXPECT_TRUE(AppendGbk(out, U'\u8BB0'));
  EXPECT_FALSE(AppendGbk(out, U'\uAC00'));
  EXPECT_EQ(out, "\xBC\xC7?");
}

TEST(GbkToUtf8, BytesStartingNoCharacterBecomeReplacements) {
  EXPECT_EQ(GbkToUtf8("\xB0"), "\uFFFD");          // lead byte at the end
  EXPECT_EQ(GbkToUtf8("\xB0\x7F"), "\uFFFD\x7F");  // 0x7F is never a trail byte
  EXPECT_EQ(GbkToUtf8("\xB0\x30"), "\uFFFD" "0");
}

TEST(GbkTable, EveryCodeRoundTrips) {
  // Decoding is one-to-one, so encoding gives back every code.
  int codes = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const char16_t u = GbkToUnicode(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
      ASSERT_EQ(u == 0, trail == 0x7F) << std::hex << lead << trail;
      if (u == 0) continue;
      ++codes;
      std::string gbk;
      ASSERT_TRUE(AppendGbk(gbk, u));
      ASSERT_EQ(gbk, std::string({static_cast<char>(lead), static_cast<char>(trail)})) << std::hex << lead << trail;
    }
  }
  EXPECT_EQ(codes, 23940);
}

}  // namespace
}  // namespace tindrel::pinyin
