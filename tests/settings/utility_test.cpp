/*
 * Checks the text lookup and the version comparison of TUtility, plus the string table behind the
 * lookup. Text cases run against one object that starts in Chinese and is then switched through
 * several language ids, so they also show that a switch takes effect at once. The table test holds
 * the rules that a new entry must keep. Version cases call a static function and need no object.
 */
#include "settings/utility.h"

#include <set>

#include <gtest/gtest.h>

#include "settings/localized_strings.h"

namespace tindrel::settings {
namespace {

// Each host is different, so a text filled with the wrong one fails its case.
TServiceHosts Hosts() {
  TServiceHosts hosts;
  hosts.TranslatorHost = "translate.example";
  hosts.DictionaryHost = "dict.example";
  hosts.WeatherHost = "weather.example";
  hosts.IpHost = "ip.example";
  return hosts;
}

struct StringCase {
  std::string key;
  std::string english;
  std::string chinese;
};

class GetStringTest : public ::testing::TestWithParam<StringCase> {};

// Of the ids tried, 2052 alone gives Chinese; 1028, Traditional Chinese, gets English just like 0
// and -1.
TEST_P(GetStringTest, GivesTheTextOfTheLanguage) {
  TUtility utility("1.3.2.0", Hosts(), 2052);
  EXPECT_EQ(utility.GetString(GetParam().key), GetParam().chinese);
  for (const std::int32_t english : {1033, 1028, 0, -1}) {
    utility.SetLanguageId(english);
    EXPECT_EQ(utility.GetString(GetParam().key), GetParam().english) << english;
  }
}

// The version and the host names are already filled in, while the %s of UpdateMsg is left for the
// caller. Keys are case-sensitive, and an unknown key gives an empty text in both languages.
INSTANTIATE_TEST_SUITE_P(
    Keys, GetStringTest,
    ::testing::Values(
        StringCase{"miConfigCaption", "&Config", "配置(&C)"},
        StringCase{"miSearchEngineGoogleCaption", "&Google", "&Google"},
        StringCase{"miAutoIndexAllProgramsCaption", "Start -> All &Programs", "开始 -> 所有程序(&P)"},
        StringCase{"lblTipCaption",
                   "If you change \"Include Extension\" or \"Include Dir\", index will be updated, it will take "
                   "several minutes or more.",
                   "如果您改变“包含后缀名”或者“包含目录”的设置, 将会重新建立索引，这需要大约几分钟的时间。"},
        StringCase{"UpdateMsg", "New version %s found, download now?", "有新版本%s，是否立即下载？"},
        StringCase{"DictDef", "def: ", "解释内容: "},
        StringCase{"lblTindrelCaption", "Tindrel Version 1.3.2.0", "Tindrel Version 1.3.2.0"},
        StringCase{"DictHintTranslator", "Looking up in the dictionary from translate.example...",
                   "正在从translate.example查找词典..."},
        StringCase{"DictHintDictionary", "Looking up in the dictionary from dict.example...",
                   "正在从dict.example查找词典..."},
        StringCase{"WeatherHint", "Get weather info from weather.example...", "正在从weather.example获得天气信息..."},
        StringCase{"IpHint", "Get IP info from ip.example...", "正在从ip.example获得IP信息..."},
        StringCase{"NoSuchKey", "", ""}, StringCase{"miconfigcaption", "", ""}, StringCase{"", "", ""}),
    [](const auto& info) {
      // A generated test name may not be empty, so the empty key gets a word of its own. The index
      // keeps the other names distinct.
      return info.param.key.empty() ? std::string("EmptyKey") : info.param.key + std::to_string(info.index);
    });

TEST(LocalizedStringsTest, HoldDistinctKeysWithBothTexts) {
  std::set<std::string_view> keys;
  for (const TLocalizedString& s : LocalizedStrings()) {
    // The insert reports false when the key is already in the set, which is how a duplicate shows
    // up.
    EXPECT_TRUE(keys.insert(s.key).second) << s.key;
    EXPECT_FALSE(s.english.empty()) << s.key;
    EXPECT_FALSE(s.chinese.empty()) << s.key;
    // Relies on the order of TFill: from TranslatorHost on, the values stand for hosts. An entry
    // must have the host placeholder in its English text exactly when its fill is one of these.
    EXPECT_EQ(s.fill >= TFill::TranslatorHost, s.english.find(kHostPlaceholder) != std::string_view::npos) << s.key;
  }
  EXPECT_EQ(LocalizedStrings().front().key, "miBrowserMenuCaption");
}

struct VersionCase {
  std::string last;
  std::string current;
  bool newer;
};

class CheckVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(CheckVersionTest, Compares) {
  EXPECT_EQ(TUtility::CheckVersion(GetParam().last, GetParam().current), GetParam().newer)
      << GetParam().last << " against " << GetParam().current;
}

INSTANTIATE_TEST_SUITE_P(
    Versions, CheckVersionTest,
    ::testing::Values(VersionCase{"1.3.10.0", "1.3.9.0", true}, VersionCase{"1.4", "1.3.2.0", true},
                      VersionCase{"1.3.2", "1.3.2.0", false}, VersionCase{"1.3.2.0.9", "1.3.2.0", false},
                      VersionCase{"", "1.3.2.0", false}, VersionCase{"1.4.0.0\r\n", "1.3.2.0", true},
                      VersionCase{"1.3.2.0", "1.3.2.0", false}, VersionCase{"1.3.1.9", "1.3.2.0", false},
                      VersionCase{"2..0", "1.9", true}, VersionCase{"1.3\r\n.3", "1.3.2.0", true},
                      VersionCase{"<html>", "1.3.2.0", false}, VersionCase{"1.x.0.0", "1.3.2.0", false},
                      VersionCase{"2.x", "1.3.2.0", true}, VersionCase{"1.3.2.0", "", false},
                      VersionCase{"99999999999999999999", "1", false}, VersionCase{"1.3.2.0", "1.3.2.x", false},
                      VersionCase{"1.4 ", "1.3", false}, VersionCase{"+2", "1", true}));

}  // namespace
}  // namespace tindrel::settings
