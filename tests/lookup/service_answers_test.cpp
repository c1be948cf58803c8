/*
 * Feeds sample XML bodies to the parsers for the translator, dictionary, suggestion, weather and
 * IP services and compares the text they produce. A body that is malformed or lacks the needed
 * elements gives an empty string, which callers can treat as no answer. Dictionary and suggestion
 * results start with labels passed in by the caller.
 */
#include "lookup/service_answers.h"

#include <gtest/gtest.h>

#include <string>

namespace tindrel::lookup {
namespace {

const TDictionaryLabels kLabels{"def: ", "rel: ", "sugg: "};

// A root of `count` children named "string" with the texts c0, c1, ...,
// pretty-printed, as the services send them.
std::string Strings(int count) {
  std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ArrayOfString>\n";
  for (int i = 0; i < count; ++i) body += "  <string>c" + std::to_string(i) + "</string>\n";
  return body + "</ArrayOfString>\n";
}

TEST(ServiceAnswers, Translator) {
  // The vertical bar is dropped and the line break at the end is trimmed.
  EXPECT_EQ(ParseTranslatorAnswer("<r>\n  <s>ship</s>\n  <s>n. 船|舰\n</s>\n</r>"), "n. 船舰");
  EXPECT_EQ(ParseTranslatorAnswer("<r><s>only one</s></r>"), "");
  EXPECT_EQ(ParseTranslatorAnswer("<r><s>x</s><s>a &amp; b</s></r>"), "a & b");
  EXPECT_EQ(ParseTranslatorAnswer("<r><s>x</s><s>a</s>"), "");  // not well-formed
  EXPECT_EQ(ParseTranslatorAnswer(""), "");
}

TEST(ServiceAnswers, DictionaryDefinitionsAndRelatedWords) {
  struct Case {
    const char* body;
    const char* shown;
  };
  // Several definitions or related words are joined with "; ", and a line break inside one becomes
  // a blank. A definition is discarded only if its whole text is "not found" in any letter case,
  // so longer text that begins that way is kept.
  const Case cases[] = {
      {"<dict><key>ship</key><def>n. 船\nv. 运送</def><rel>shipping</rel><rel>shipment</rel></dict>",
       "def: n. 船 v. 运送\r\nrel: shipping; shipment\r\n"},
      {"<dict>\n <def>a</def>\n <def>b</def>\n</dict>", "def: a; b\r\n"},
      {"<dict><rel>only</rel></dict>", "rel: only\r\n"},
      // The label shows text as it is: one ampersand stays one.
      {"<dict><def>R&amp;D</def></dict>", "def: R&D\r\n"},
      {"<dict><def>Not Found</def></dict>", ""},
      {"<dict><def>NOT FOUND</def><rel>near</rel></dict>", "rel: near\r\n"},
      {"<dict><def>not found here</def></dict>", "def: not found here\r\n"},
      {"<dict><other>x</other><sugg>y</sugg></dict>", ""},
      {"<dict><def>unclosed</dict>", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDictionaryAnswer(c.body, kLabels), c.shown) << c.body;
}

TEST(ServiceAnswers, DictionarySuggestions) {
  EXPECT_EQ(ParseSuggestionAnswer("<dict><sugg>ship</sugg><def>x</def><sugg>sh\nop</sugg></dict>", kLabels),
            "sugg: ship; sh op");
  EXPECT_EQ(ParseSuggestionAnswer("<dict><def>x</def></dict>", kLabels), "");
}

TEST(ServiceAnswers, WeatherNeedsMoreThan22ChildrenAndACity) {
  // Children are counted from zero, so c22 is the last of 23. The three output lines take children
  // 6, 5, 7, then 13, 12, 14, then 18, 17, 19.
  EXPECT_EQ(ParseWeatherAnswer(Strings(23)), "c6 c5 c7\r\nc13 c12 c14\r\nc18 c17 c19");
  EXPECT_EQ(ParseWeatherAnswer(Strings(22)), "");
  std::string no_city = Strings(23);
  // Searching with the "<" avoids c10 to c19. Removing the two characters empties the city but
  // keeps all 23 children, so the count is not what fails.
  no_city.replace(no_city.find("c1<"), 2, "");
  EXPECT_EQ(ParseWeatherAnswer(no_city), "");
  // Comments and processing instructions are not children either.
  std::string commented = Strings(23);
  // If these two nodes counted as children, each index would shift by two and the text would start
  // with c4.
  commented.insert(commented.find("<string>"), "<!-- note --><?pi x?>");
  EXPECT_EQ(ParseWeatherAnswer(commented), "c6 c5 c7\r\nc13 c12 c14\r\nc18 c17 c19");
}

TEST(ServiceAnswers, IpLocation) {
  EXPECT_EQ(ParseIpAnswer("<ArrayOfString><string>1.2.3.4</string><string>北京市 电信</string></ArrayOfString>"),
            "北京市 电信");
  // The location is the second child; with the address alone there is nothing to show.
  EXPECT_EQ(ParseIpAnswer("<ArrayOfString><string>1.2.3.4</string></ArrayOfString>"), "");
  EXPECT_EQ(ParseIpAnswer("<<<"), "");
}

}  // namespace
}  // namespace tindrel::lookup
