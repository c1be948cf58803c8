/*
 * Tests the table of words whose readings depend on context, from file bytes to lookup. Loading
 * judges the text's encoding, skips bad lines and keeps words as GBK bytes, numbered from 1 in
 * file order; a search returns the number of the first word that the given text starts with, or 0.
 * The parameterized cases check parsing in memory, the fixture checks real files, and the last
 * tests check lookup, at the end against a plain scan over random words.
 */
#include "pinyin/polyphone.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "pinyin/builtin_words.h"
#include "pinyin/gbk.h"
#include "pinyin/spell_code.h"

namespace tindrel::pinyin {
namespace {

// A code page other than 936, under which GBK bytes are not read as GBK while valid UTF-8 still
// loads.
constexpr unsigned kWesternCodePage = 1252;

struct Loaded {
  std::string word;  // UTF-8
  std::string readings;
};

// Flattens the table for comparison with a whole expected list, so a wrong order or an extra word
// fails too. Word numbers start at 1, hence the inclusive upper bound. Words are converted to
// UTF-8 to match the literals in the cases.
std::vector<Loaded> Contents(const PolyPhone& p) {
  std::vector<Loaded> out;
  for (int n = 1; n <= p.Count(); ++n) out.push_back({GbkToUtf8(p.Word(n)), p.Readings(n)});
  return out;
}

// EXPECT_EQ on vectors of Loaded needs this; argument-dependent lookup finds it because it sits in
// the same namespace as the type.
bool operator==(const Loaded& a, const Loaded& b) { return a.word == b.word && a.readings == b.readings; }
void PrintTo(const Loaded& l, std::ostream* os) { *os << l.word << "|" << l.readings; }

struct FileCase {
  const char* name;
  // Held as a std::string, not a C string, because one case has a NUL byte inside its word.
  std::string content;  // file bytes
  unsigned codePage;
  std::vector<Loaded> expected;
};

class PolyphoneFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(PolyphoneFileTest, LoadsTheGoodLines) {
  const auto& c = GetParam();
  PolyPhone p;
  p.LoadPolyPhoneText(c.content, c.codePage);
  EXPECT_EQ(Contents(p), c.expected);
}

const std::string kChongqingGbk = "\xD6\xD8\xC7\xEC";  // 重庆

// In the word 81 7C B0 7C both 7C bytes equal an ASCII bar but are trail bytes of two characters,
// so the third 7C is the separator; a bytewise search for the bar would cut the word after 81. The
// NUL case passes its length, 6 bytes for the file and 3 for the word, so the literal is not cut
// at the NUL. Case names become test names, so they must be unique and use letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PolyphoneFileTest,
    ::testing::Values(
        FileCase{"blanks_around_fields", "  重庆 |\tchong qing  \r\n", 936, {{"重庆", "chong qing"}}},
        FileCase{"fields_after_second_bar_ignored", "重庆|chong qing|cq\n", 936, {{"重庆", "chong qing"}}},
        FileCase{"short_lines_and_lines_without_bar_skipped", "|\na\n重庆 chong qing\n\n乐|le\n", 936,
                 {{"乐", "le"}}},
        FileCase{"empty_word_skipped", "|xx\n  |yy\n乐|le", 936, {{"乐", "le"}}},
        FileCase{"empty_readings_kept", "乐|\n", 936, {{"乐", ""}}},
        FileCase{"file_order_kept_with_duplicates", "乐|le\n乐|yue\n", 936, {{"乐", "le"}, {"乐", "yue"}}},
        FileCase{"cr_only_line_ends", "乐|yue\r重庆|chong qing\r", 936, {{"乐", "yue"}, {"重庆", "chong qing"}}},
        FileCase{"gbk_in_system_code_page", kChongqingGbk + "|chong qing\n", 936, {{"重庆", "chong qing"}}},
        FileCase{"gbk_trail_byte_bar_is_no_separator", "\x81\x7C\xB0\x7C|jue qian\n", 936,
                 {{"亅皘", "jue qian"}}},
        FileCase{"utf8_without_bom", "重庆|chong qing\n", 936, {{"重庆", "chong qing"}}},
        FileCase{"utf8_with_bom", "\xEF\xBB\xBF重庆|chong qing\n", 936, {{"重庆", "chong qing"}}},
        FileCase{"utf8_under_another_code_page", "重庆|chong qing\n", kWesternCodePage,
                 {{"重庆", "chong qing"}}},
        FileCase{"utf8_word_outside_gbk_skipped", "한국|han guo\n乐|le\n", 936, {{"乐", "le"}}},
        FileCase{"bom_file_with_broken_line", "\xEF\xBB\xBF\xE9\x87|x\n乐|le\n", 936, {{"乐", "le"}}},
        FileCase{"other_code_page_keeps_only_ascii_lines", kChongqingGbk + "|chong qing\nab|a b\n",
                 kWesternCodePage, {{"ab", "a b"}}},
        FileCase{"nul_bytes_are_data", std::string("a\0b|x\n", 6), 936, {{std::string("a\0b", 3), "x"}}},
        FileCase{"empty_file", "", 936, {}},
        FileCase{"bom_only", "\xEF\xBB\xBF", 936, {}}),
    [](const auto& info) { return std::string(info.param.name); });

class PolyphoneLoadFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The running test's name is part of the folder, so different tests do not share files even
    // when run in parallel processes.
    dir_ = std::filesystem::temp_directory_path() /
           ("tindrel_polyphone_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an aborted earlier run may have left, since TearDown would not have run then.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path Write(const std::string& name, const std::string& bytes) {
    const auto path = dir_ / name;
    // Binary mode keeps "\r\n" and high bytes as given on Windows. The temporary stream is
    // destroyed at the end of this statement, so the file is flushed and closed before a test
    // loads it.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::filesystem::path dir_;
};

TEST_F(PolyphoneLoadFile, ReadsAnExistingFile) {
  PolyPhone p;
  EXPECT_TRUE(p.LoadPolyPhone(Write("polyphone.db", kChongqingGbk + "|chong qing\r\n"), kGbkCodePage));
  ASSERT_EQ(p.Count(), 1);
  EXPECT_EQ(p.Word(1), kChongqingGbk);
}

TEST_F(PolyphoneLoadFile, EmptyFileExists) {
  PolyPhone p;
  EXPECT_TRUE(p.LoadPolyPhone(Write("polyphone.db", ""), kGbkCodePage));
  // The true result means the file was read, not that it held words.
  EXPECT_TRUE(p.IsEmpty());
}

TEST_F(PolyphoneLoadFile, MissingFileOrFolderEmptiesTheTable) {
  PolyPhone p;
  // Loads a word first, so the failed load below has something to clear.
  ASSERT_TRUE(p.LoadPolyPhone(Write("polyphone.db", "乐|yue\n"), kGbkCodePage));
  EXPECT_FALSE(p.LoadPolyPhone(dir_ / "missing.db", kGbkCodePage));
  EXPECT_TRUE(p.IsEmpty());
  EXPECT_EQ(p.SearchInPolyPhone(Utf8ToGbk("乐")), 0);
  // The folder itself exists but cannot be read as a file, which counts as a failed load.
  EXPECT_FALSE(p.LoadPolyPhone(dir_, kGbkCodePage));
}

TEST_F(PolyphoneLoadFile, TheUsersWordsWinOverTheBuiltInOnes) {
  // Under code page 936 the file is GBK.
  PolyPhone table;
  EXPECT_TRUE(LoadPolyPhoneWithBuiltInWords(table, Write("polyphone.db", Utf8ToGbk("重庆|zhong qing\r\n音|yin\r\n")),
                                            kGbkCodePage));
  // The built-in reading would be chongqing; the user's line comes earlier in the table and so is
  // found first.
  EXPECT_EQ(MakeSpellCodeUtf8("重庆", 1, {}, table), "zhongqing");
  // The user's one-character word starts 音乐 too, so it takes the place.
  EXPECT_EQ(MakeSpellCodeUtf8("音乐", 1, {}, table), "yinle");
  // Words the user did not name still come from the built-in list.
  EXPECT_EQ(MakeSpellCodeUtf8("长城", 1, {}, table), "changcheng");
}

TEST(AddPolyPhoneText, AppendsAfterTheLoadedWordsWhichWin) {
  PolyPhone p;
  // A GBK file under code page 936, then UTF-8 words: each text's encoding is
  // judged on its own.
  p.LoadPolyPhoneText(kChongqingGbk + "|zhong qing\na|x\n", kGbkCodePage);
  p.AddPolyPhoneText("重庆|chong qing\n音乐|yin yue\nb|y\n", kGbkCodePage);
  EXPECT_EQ(Contents(p), (std::vector<Loaded>{
                             {"重庆", "zhong qing"}, {"a", "x"}, {"重庆", "chong qing"}, {"音乐", "yin yue"}, {"b", "y"}}));
  // 重庆 is in the table as words 1 and 3, and the lower number is returned.
  EXPECT_EQ(p.SearchInPolyPhone(kChongqingGbk), 1);
  EXPECT_EQ(p.SearchInPolyPhone(Utf8ToGbk("音乐")), 4);
  // The one-byte words of both texts are found.
  EXPECT_EQ(p.SearchInPolyPhone("a"), 2);
  EXPECT_EQ(p.SearchInPolyPhone("b"), 5);
  // The text may run on past the word: "bc" starts with "b", word 5.
  EXPECT_EQ(p.SearchInPolyPhone("bc"), 5);
}

TEST(SearchInPolyPhone, NumbersWordsFromOneInFileOrder) {
  PolyPhone p;
  p.LoadPolyPhoneText("重庆|chong qing\n重|chong\n乐|yue\n", kGbkCodePage);
  EXPECT_EQ(p.SearchInPolyPhone(Utf8ToGbk("重庆市")), 1);
  // 重要 does not start with 重庆, so the search falls through to word 2, the single 重.
  EXPECT_EQ(p.SearchInPolyPhone(Utf8ToGbk("重要")), 2);
  EXPECT_EQ(p.SearchInPolyPhone(Utf8ToGbk("乐")), 3);
  // 乐 is in the table but does not start this text; a search does not look further in.
  EXPECT_EQ(p.SearchInPolyPhone(Utf8ToGbk("音乐")), 0);
  EXPECT_EQ(p.SearchInPolyPhone(""), 0);
  // A lone lead byte is the start of both 重庆 and 重, but a word has to match whole.
  EXPECT_EQ(p.SearchInPolyPhone("\xD6"), 0);
  ASSERT_EQ(p.Syllables(1).size(), 2u);
  EXPECT_EQ(p.Syllables(1)[1], "qing");
}

// The index must answer exactly as the plain scan the lookup is defined by.
int LinearSearch(const PolyPhone& p, std::string_view text) {
  // Counting upward makes the lowest number win, whatever the word lengths.
  for (int n = 1; n <= p.Count(); ++n) {
    if (text.starts_with(p.Word(n))) return n;
  }
  return 0;
}

TEST(SearchInPolyPhone, AgreesWithAPlainScan) {
  // Few distinct bytes, so words share first bytes, prefixes and duplicates,
  // and one-byte words (lone lead bytes) compete with longer ones.
  const std::string alphabet = "\xB0\xA1\xD6\xD8\xFFz";
  // The fixed seed gives the same generator output on each run, so a failure can be repeated.
  std::mt19937 random(20240601);
  const auto pick = [&](int maxLength) {
    std::string s(std::uniform_int_distribution<int>(1, maxLength)(random), ' ');
    for (char& c : s) c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
    return s;
  };
  for (int round = 0; round < 50; ++round) {
    std::string file;
    // Words have 1 to 4 bytes and texts 1 to 6, so texts both shorter and longer than a word
    // occur. The scan reads its words back from the loaded table, so lines that loading skips
    // cannot cause a mismatch.
    for (int w = 0; w < 40; ++w) file += pick(4) + "|x\n";
    PolyPhone p;
    p.LoadPolyPhoneText(file, kGbkCodePage);
    for (int t = 0; t < 200; ++t) {
      const std::string text = pick(6);
      ASSERT_EQ(p.SearchInPolyPhone(text), LinearSearch(p, text)) << "round " << round << " text " << text;
    }
  }
}

}  // namespace
}  // namespace tindrel::pinyin
