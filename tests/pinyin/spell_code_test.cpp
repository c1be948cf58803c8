/*
 * Checks how names turn into pinyin search codes, either full syllables or initials. Case tables
 * drive the GBK and UTF-8 entry points with the same mode and separator: first without loaded
 * words, then on raw bytes that UTF-8 text cannot give, then with words whose readings replace
 * those of single characters. The last test checks the call that returns both codes of a name at
 * once.
 */
#include "pinyin/spell_code.h"

#include <gtest/gtest.h>

#include <string>

#include "pinyin/gbk.h"

namespace tindrel::pinyin {
namespace {

// Texts are written in UTF-8 and walked both ways: as GBK bytes through
// MakeSpellCode and as UTF-8 through MakeSpellCodeUtf8. Expected codes are
// ASCII, so both must give the same.
struct SpellCase {
  const char* name;
  std::string text;
  // Bits, as the cases show them: 1 gives full syllables instead of initials, 2 puts a question
  // mark for a character without a reading, 4 keeps single-byte characters. A negative mode gives
  // an empty code.
  int mode;
  // Added after a double-byte character, even the last one, so a code can end in it.
  std::string split;
  std::string expected;
};

// Prints the case name in failure messages; without it GoogleTest would dump the struct's raw
// bytes.
void PrintTo(const SpellCase& c, std::ostream* os) { *os << c.name; }

class SpellCodeTest : public ::testing::TestWithParam<SpellCase> {};

TEST_P(SpellCodeTest, GbkAndUtf8EntryPointsAgree) {
  const auto& c = GetParam();
  // The table argument is left out here, so characters get their own readings: 音乐 spells yinle,
  // not yinyue.
  EXPECT_EQ(MakeSpellCode(Utf8ToGbk(c.text), c.mode, c.split), c.expected);
  EXPECT_EQ(MakeSpellCodeUtf8(c.text, c.mode, c.split), c.expected);
}

// The separator follows the character, not its code: "、记" with mode 0 gives "|j|", as the mark has
// no code but still gets its bar, while "a记b" with mode 4 gives "aj-b", with none after the single
// bytes. Initials cut syllables to a letter but leave number forms whole, so ⑩⒇ gives 1020. Mode
// -1 has all bits set in two's complement and still gives nothing, so the sign has to be tested
// before the bits.
INSTANTIATE_TEST_SUITE_P(
    EmptyPolyphoneTable, SpellCodeTest,
    ::testing::Values(
        SpellCase{"notepad_full", "记事本", 1, "", "jishiben"},
        SpellCase{"notepad_initials", "记事本", 0, "", "jsb"},
        SpellCase{"latin_dropped_full", "QQ音乐", 1, "", "yinle"},
        SpellCase{"latin_dropped_initials", "QQ音乐", 0, "", "yl"},
        SpellCase{"latin_kept_lower_cased", "QQ音乐", 4, "", "qqyl"},
        SpellCase{"circled_number_full", "①号", 1, "", "1hao"},
        SpellCase{"circled_number_initials", "①号", 0, "", "1h"},
        SpellCase{"roman_twelve_full", "Ⅻ月", 1, "", "12yue"},
        SpellCase{"roman_twelve_initials", "Ⅻ月", 0, "", "12y"},
        SpellCase{"two_digit_number_form_whole_in_initials", "⑩⒇", 0, "", "1020"},
        SpellCase{"greek_small_full", "αβ", 1, "", "ab"},
        SpellCase{"greek_small_initials", "αβ", 0, "", "ab"},
        SpellCase{"greek_capitals_lower_cased", "ΑΩ", 1, "", "ao"},
        SpellCase{"greek_theta_whole_in_initials", "θ", 0, "", "th"},
        SpellCase{"full_width_comma_dropped", "，好", 1, "", "hao"},
        SpellCase{"full_width_comma_kept_as_ascii", "，好", 5, "", ",hao"},
        SpellCase{"full_width_letters_keep_case", "ＡＢ", 4, "", "AB"},
        SpellCase{"split_after_every_syllable", "记事本", 1, "|", "ji|shi|ben|"},
        SpellCase{"split_after_character_without_code", "、记", 0, "|", "|j|"},
        SpellCase{"split_never_after_single_byte", "a记b", 4, "-", "aj-b"},
        SpellCase{"ascii_only_full", "notepad.exe", 1, "", ""},
        SpellCase{"ascii_only_initials", "notepad.exe", 0, "", ""},
        SpellCase{"negative_mode", "记事本 QQ", -1, "|", ""},
        SpellCase{"negative_mode_with_all_bits", "记事本", -7, "", ""},
        SpellCase{"no_reading_full", "★记", 1, "", "ji"},
        SpellCase{"no_reading_initials", "★记", 0, "", "j"},
        SpellCase{"no_reading_marked", "★记", 2, "", "?j"},
        SpellCase{"no_reading_marked_full", "★记", 3, "", "?ji"},
        SpellCase{"number_form_row_gap_marked", "\uE526", 2, "", "?"},      // 0xA240
        SpellCase{"number_form_without_value_never_marked", "\uE766", 3, "", ""},  // 0xA2AB
        SpellCase{"greek_row_other_code_marked", "\uE6A6", 2, "", "?"},     // 0xA640
        SpellCase{"user_defined_full_width_row", "\uE586", 7, "", "?"},     // 0xA340
        SpellCase{"telling_cells", "啊的李中长行重乐吕女丂齄", 1, " ",
                  "a de li zhong zhang hang zhong le lv nv yu zha "},
        // The reading names use, not a particle or a rare one (di, not de).
        SpellCase{"common_readings", "地调佛粘帧似伺仔削剥", 1, " ",
                  "di tiao fo nian zhen si si zai xiao bao "},
        SpellCase{"extension_rows_have_readings", "欯狜鼲", 1, "", "xikuhun"},
        SpellCase{"row_fe_has_no_reading", "\uFA0C", 3, "", "?"},
        SpellCase{"outside_gbk_adds_nothing", "\U0001F600한记", 1, "", "ji"},
        SpellCase{"outside_gbk_kept_as_question_mark", "\U0001F600记", 4, "", "?j"},
        SpellCase{"empty_text", "", 7, "|", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Byte-level texts that UTF-8 cannot produce.
struct GbkCase {
  const char* name;
  std::string gbk;
  int mode;
  std::string expected;
};

class SpellCodeBytesTest : public ::testing::TestWithParam<GbkCase> {};

TEST_P(SpellCodeBytesTest, WalksTheBytes) {
  const auto& c = GetParam();
  EXPECT_EQ(MakeSpellCode(c.gbk, c.mode, "|"), c.expected);
}

// B0 30 is no character because 30 is too low for a trail byte, so both bytes pass singly and get
// no bar; B0 7F does count as one, without a reading, and gives "?|". In B0 FF B0 A1 the first two
// bytes pass singly and the walk is back in step for B0 A1, read "a". Literals are split, as in
// "\xFF" "a|", because a hex escape would otherwise take the following a or 0 as another digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpellCodeBytesTest,
    ::testing::Values(GbkCase{"lead_byte_at_end_is_single_byte", "\xB0\xA1\xB0", 5, "a|\xB0"},
                      GbkCase{"lead_before_low_byte_is_single_byte", "\xB0\x30", 4, "\xB0" "0"},
                      GbkCase{"trail_7f_is_a_character_without_reading", "\xB0\x7F", 2, "?|"},
                      GbkCase{"byte_ff_is_single_byte", "\xFF\xB0\xA1", 1, "a|"},
                      GbkCase{"trail_ff_ends_no_character", "\xB0\xFF\xB0\xA1", 5, "\xB0\xFF" "a|"},
                      GbkCase{"euro_byte_kept", "\x80\xB0\xA1", 4, "\x80" "a|"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MakeSpellCodeUtf8, ResultIsUtf8) {
  // The euro sign is the single byte 80 in GBK, kept by bit 4, and must return as its UTF-8 form,
  // not as that raw byte.
  EXPECT_EQ(MakeSpellCodeUtf8("€记", 5), "€ji");
  // A separator outside ASCII comes through unchanged.
  EXPECT_EQ(MakeSpellCodeUtf8("记事本", 1, "·"), "ji·shi·ben·");
}

// The polyphone file's cases, with and without the word loaded.
struct PolyphoneCase {
  const char* name;
  std::string file;  // UTF-8
  std::string text;
  int mode;
  std::string split;
  std::string expected;
};

void PrintTo(const PolyphoneCase& c, std::ostream* os) { *os << c.name; }

class PolyphoneSpellTest : public ::testing::TestWithParam<PolyphoneCase> {};

TEST_P(PolyphoneSpellTest, WordsOverrideCharacters) {
  const auto& c = GetParam();
  PolyPhone polyphone;
  // The file text is UTF-8 though the code page is 936; the encoding is recognized from the
  // content. One loaded table then serves both entry points.
  polyphone.LoadPolyPhoneText(c.file, kGbkCodePage);
  EXPECT_EQ(MakeSpellCode(Utf8ToGbk(c.text), c.mode, c.split, polyphone), c.expected);
  EXPECT_EQ(MakeSpellCodeUtf8(c.text, c.mode, c.split, polyphone), c.expected);
}

// With 重 listed before 重庆|zhong qing, word 1 matches at 重 and gives chong, then 庆 is read by
// itself as qing; if the longer word won, the result would be zhongqing. A word with empty
// readings still uses up its characters, so 重庆市 leaves shi. The word "ab" is not looked up at
// single bytes, so "ab记" gives abj. A tab parts syllables as a blank does, and their case is kept:
// CQ.
INSTANTIATE_TEST_SUITE_P(
    Cases, PolyphoneSpellTest,
    ::testing::Values(
        PolyphoneCase{"chongqing_full", "重庆|chong qing\n", "重庆", 1, "", "chongqing"},
        PolyphoneCase{"chongqing_initials", "重庆|chong qing\n", "重庆", 0, "", "cq"},
        PolyphoneCase{"without_the_line_full", "", "重庆", 1, "", "zhongqing"},
        PolyphoneCase{"without_the_line_initials", "", "重庆", 0, "", "zq"},
        PolyphoneCase{"inside_a_name", "重庆|chong qing\n", "去重庆市", 1, "", "quchongqingshi"},
        PolyphoneCase{"split_after_each_syllable", "重庆|chong qing\n", "重庆", 1, "|", "chong|qing|"},
        PolyphoneCase{"syllables_as_written", "重庆|Chong\tQing\n", "重庆", 0, "", "CQ"},
        PolyphoneCase{"first_word_in_file_order_wins", "重|chong\n重庆|zhong qing\n", "重庆", 1, "", "chongqing"},
        PolyphoneCase{"longer_word_first_wins", "重庆|chong qing\n重|zhong\n", "重庆", 0, "", "cq"},
        PolyphoneCase{"empty_readings_spell_nothing", "重庆|\n", "重庆市", 1, "", "shi"},
        PolyphoneCase{"latin_word_never_at_single_bytes", "ab|x y\n", "ab记", 4, "", "abj"},
        PolyphoneCase{"number_form_word_overrides", "①|yi\n", "①", 1, "", "yi"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MakeSpellCodesUtf8, GivesTheFullAndInitialCodesOfAName) {
  PolyPhone polyphone;
  polyphone.LoadPolyPhoneText("重庆|chong qing\n", kGbkCodePage);
  struct Name {
    std::string name, full, initials;
  };
  // ASCII is dropped from both codes, so a purely Latin name has two empty ones. 音乐 reads yinle
  // because 重庆 is the one word loaded.
  for (const Name& n : {Name{"记事本.lnk - notepad.exe", "jishiben", "jsb"}, Name{"QQ音乐", "yinle", "yl"},
                        Name{"Microsoft Word", "", ""}, Name{"重庆火锅", "chongqinghuoguo", "cqhg"}}) {
    const TSpellCodes codes = MakeSpellCodesUtf8(n.name, polyphone);
    EXPECT_EQ(codes.full, n.full) << n.name;
    EXPECT_EQ(codes.initials, n.initials) << n.name;
  }
}

}  // namespace
}  // namespace tindrel::pinyin
