#include "pinyin/builtin_words.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pinyin/gbk.h"
#include "pinyin/spell_code.h"

namespace tindrel::pinyin {
namespace {

class BuiltInWordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tindrel_builtin_words_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
};

TEST_F(BuiltInWordsTest, EveryLineIsAWord) {
  PolyPhone table;
  EXPECT_FALSE(LoadPolyPhoneWithBuiltInWords(table, dir_ / "polyphone.db", kGbkCodePage));
  int lines = 0;
  for (const char c : BuiltInWords) lines += c == '\n';
  // A line lost to a character outside GBK or a malformed line would read
  // its word character by character again.
  EXPECT_EQ(table.Count(), lines);
  EXPECT_GT(lines, 100);
}

TEST_F(BuiltInWordsTest, NamesSpellAsTheyAreRead) {
  PolyPhone table;
  LoadPolyPhoneWithBuiltInWords(table, dir_ / "polyphone.db", kGbkCodePage);
  struct Name {
    const char* name;
    const char* full;
    const char* initials;
  };
  // The words come from the built-in list (音乐, 重庆, 长城) or need none
  // (地图, 调整, 佛山, 粘贴 read right character by character).
  for (const Name& n : {Name{"地图.pdf", "ditu", "dt"}, Name{"调整计划.xls", "tiaozhengjihua", "tzjh"},
                        Name{"佛山照片", "foshanzhaopian", "fszp"}, Name{"粘贴板.txt", "niantieban", "ntb"},
                        Name{"音乐", "yinyue", "yy"}, Name{"QQ音乐", "yinyue", "yy"}, Name{"银行卡", "yinhangka", "yhk"},
                        Name{"长城", "changcheng", "cc"}, Name{"重庆火锅", "chongqinghuoguo", "cqhg"},
                        Name{"长时间", "changshijian", "csj"}, Name{"很长时间", "henchangshijian", "hcsj"}}) {
    const SpellCodes codes = MakeSpellCodesUtf8(n.name, table);
    EXPECT_EQ(codes.full, n.full) << n.name;
    EXPECT_EQ(codes.initials, n.initials) << n.name;
  }
}

TEST_F(BuiltInWordsTest, TheUsersWordsWin) {
  // Under code page 936 the file is GBK.
  std::ofstream(dir_ / "polyphone.db", std::ios::binary) << Utf8ToGbk("重庆|zhong qing\r\n音|yin\r\n");
  PolyPhone table;
  EXPECT_TRUE(LoadPolyPhoneWithBuiltInWords(table, dir_ / "polyphone.db", kGbkCodePage));
  EXPECT_EQ(MakeSpellCodeUtf8("重庆", 1, {}, table), "zhongqing");
  // The user's one-character word starts 音乐 too, so it takes the place.
  EXPECT_EQ(MakeSpellCodeUtf8("音乐", 1, {}, table), "yinle");
  // Words the user did not name still come from the built-in list.
  EXPECT_EQ(MakeSpellCodeUtf8("长城", 1, {}, table), "changcheng");
}

TEST(BuiltInWords, AnEmptyTableKeepsTheCharacterReadings) {
  EXPECT_EQ(MakeSpellCodeUtf8("重庆", 1), "zhongqing");
  EXPECT_EQ(MakeSpellCodeUtf8("音乐", 0), "yl");
}

}  // namespace
}  // namespace tindrel::pinyin
