/*
 * Holds case folding, lowering and case-blind comparison of UTF-8 text to a table of words, to the
 * whole code point range and to one another. The table gives a folded and a lowered form for each
 * text, because the two differ for letters such as the final sigma. The remaining tests state
 * general rules: folding or lowering twice changes nothing more, the comparison orders texts as
 * their folded bytes do, and the append forms leave earlier text alone.
 */
#include "text/case_fold.h"

#include "text/utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tindrel::text {
namespace {

struct CaseMapping {
  const char* name;
  std::string text;
  std::string folded;
  std::string lowered;
};

class CaseMappingTest : public ::testing::TestWithParam<CaseMapping> {};

TEST_P(CaseMappingTest, FoldsAndLowers) {
  const auto& c = GetParam();
  EXPECT_EQ(FoldCase(c.text), c.folded);
  EXPECT_EQ(ToLowerUtf8(c.text), c.lowered);
  // Equality must hold even where folding changes the byte length: U+023A takes two bytes in
  // UTF-8, its folded form U+2C65 three.
  EXPECT_EQ(CompareFoldCase(c.text, c.folded), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaseMappingTest,
    ::testing::Values(
        CaseMapping{"empty", "", "", ""},
        CaseMapping{"ascii", "D:\\Tools\\NotePad.EXE", "d:\\tools\\notepad.exe", "d:\\tools\\notepad.exe"},
        CaseMapping{"ascii_runs_around_others", "D:\\PROGRAM FILES\\ÄRGER\\NOTEPAD.EXE", "d:\\program files\\ärger\\notepad.exe",
                    "d:\\program files\\ärger\\notepad.exe"},
        CaseMapping{"latin1", "ÉTÉ Ärger Ñ", "été ärger ñ", "été ärger ñ"},
        CaseMapping{"greek", "ΩΜΕΓΑ ΣΟΦΟΣ", "ωμεγα σοφοσ", "ωμεγα σοφοσ"},
        CaseMapping{"final_sigma_folds_but_stays_lower", "σοφος", "σοφοσ", "σοφος"},
        CaseMapping{"sharp_s_stays_one_character", "Straße ẞ", "straße ß", "straße ß"},
        CaseMapping{"cyrillic_armenian", "ПРИВЕТ Բարեւ", "привет բարեւ", "привет բարեւ"},
        CaseMapping{"dotted_capital_i", "İ", "İ", "i"},
        CaseMapping{"kelvin_sign", "\u212A", "k", "k"},
        CaseMapping{"length_changes_in_bytes", "\u023A", "\u2C65", "\u2C65"},
        CaseMapping{"cherokee_folds_to_capitals", "\uAB70", "\u13A0", "\uAB70"},
        CaseMapping{"astral_deseret", "\U00010400", "\U00010428", "\U00010428"},
        CaseMapping{"adlam_near_table_end", "\U0001E900", "\U0001E922", "\U0001E922"},
        CaseMapping{"chinese_and_digits_unchanged", "记事本 123", "记事本 123", "记事本 123"},
        CaseMapping{"malformed_byte_becomes_replacement", "A\xFF" "B", "a\uFFFDb", "a\uFFFDb"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CaseFoldTest, EveryCodePointFoldsToAFixedPointOfFolding) {
  // The range includes the surrogates D800 to DFFF, so both functions must also cope with values
  // that are not characters.
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    const char32_t folded = FoldCase(cp);
    ASSERT_EQ(FoldCase(folded), folded) << std::hex << static_cast<unsigned>(cp);
    ASSERT_EQ(ToLower(ToLower(cp)), ToLower(cp)) << std::hex << static_cast<unsigned>(cp);
  }
}

TEST(CaseFoldTest, CompareAgreesWithComparingFoldedTexts) {
  const std::vector<std::string> texts = {
      "",        "a",      "A",       "ab",        "aB",          "b",           "d:\\tools", "D:\\TOOLS\\x",
      "d:\\tools2", "d:\\tools]", "é",  "É",        "e\u0301",      "Ω",           "ω",         "记事本",
      "记事本.LNK", "\U00010400", "\U00010428", "\u212A", "k",          "ς",           "Σ",         "\xFF"};
  // A comparison tells its result by sign alone, and the size of the number may differ between the
  // two sides, so both are reduced to -1, 0 or 1 first.
  const auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const auto& a : texts) {
    for (const auto& b : texts) {
      EXPECT_EQ(sign(CompareFoldCase(a, b)), sign(FoldCase(a).compare(FoldCase(b)))) << a << " vs " << b;
    }
  }
}

TEST(CaseFoldTest, AppendFormsKeepWhatIsAlreadyThere) {
  std::string out = "x:";
  AppendFoldCase(out, "ÄB");
  AppendToLower(out, "Σ");
  EXPECT_EQ(out, "x:äbσ");
}

}  // namespace
}  // namespace tindrel::text
