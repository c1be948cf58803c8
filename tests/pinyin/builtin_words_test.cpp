#include "pinyin/builtin_words.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pinyin/gbk.h"
#include "pinyin/spell_code.h"

namespace tindrel::pinyin {
namespace {

// No polyphone file: the program's table is the built-in words alone.
const std::filesystem::path kNoFile = std::filesystem::temp_directory_path() / "tindrel no such folder" / "polyphone.db";

TEST(BuiltInWords, EveryLineIsAWord) {
  PolyPhone table;
  EXPECT_FALSE(LoadPolyPhoneWithBuiltInWords(table, kNoFile, kGbkCodePage));
  int lines = 0;
  for (const char c : BuiltInWords) lines += c == '\n';
  // A line lost to a character outside GBK or a malformed line would read
  // its word character by character again.
  EXPECT_EQ(table.Count(), lines);
  EXPECT_GT(lines, 100);
}

TEST(BuiltInWords, NamesSpellAsTheyAreRead) {
  PolyPhone table;
  LoadPolyPhoneWithBuiltInWords(table, kNoFile, kGbkCodePage);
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
    const TSpellCodes codes = MakeSpellCodesUtf8(n.name, table);
    EXPECT_EQ(codes.full, n.full) << n.name;
    EXPECT_EQ(codes.initials, n.initials) << n.name;
  }
}

TEST(BuiltInWords, AnEmptyTableKeepsTheCharacterReadings) {
  EXPECT_EQ(MakeSpellCodeUtf8("重庆", 1), "zhongqing");
  EXPECT_EQ(MakeSpellCodeUtf8("音乐", 0), "yl");
}

}  // namespace
}  // namespace tindrel::pinyin
