#include "pinyin/split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tindrel::pinyin {
namespace {

using Parts = std::vector<std::string>;

struct SplitCase {
  const char* name;
  std::string text;
  std::string separator;
  int count;
  Parts parts;
};

class SplitParmTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitParmTest, SplitsAtEveryOccurrence) {
  const auto& c = GetParam();
  Parts parts{"stale"};
  EXPECT_EQ(SplitParm(c.text, c.separator, parts), c.count);
  EXPECT_EQ(parts, c.parts);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitParmTest,
                         ::testing::Values(SplitCase{"two_fields", "a|b", "|", 2, {"a", "b"}},
                                           SplitCase{"trailing_separator", "a|", "|", 2, {"a", ""}},
                                           SplitCase{"empty_middle", "a||b", "|", 3, {"a", "", "b"}},
                                           SplitCase{"separator_only", "|", "|", 2, {"", ""}},
                                           SplitCase{"no_separator", "abc", "|", 1, {"abc"}},
                                           SplitCase{"long_separator", "a<>b<>", "<>", 3, {"a", "b", ""}},
                                           SplitCase{"empty_text", "", "|", -1, {}},
                                           SplitCase{"empty_separator", "a|b", "", -1, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

class SplitWordsTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitWordsTest, SkipsEmptyPieces) {
  const auto& c = GetParam();
  Parts parts{"stale"};
  EXPECT_EQ(SplitWords(c.text, c.separator, parts), c.count);
  EXPECT_EQ(parts, c.parts);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitWordsTest,
                         ::testing::Values(SplitCase{"blanks_and_tabs", " chong \t qing ", "\t ", 2, {"chong", "qing"}},
                                           SplitCase{"one_word", "le", "\t ", 1, {"le"}},
                                           SplitCase{"separators_only", " \t ", "\t ", 0, {}},
                                           SplitCase{"empty_text", "", "\t ", 0, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tindrel::pinyin
