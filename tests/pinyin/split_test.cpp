/*
 * Runs SplitParm and SplitWords through one table, since both fit the Splitter signature. A row
 * carries the function to call, its input, and the return value and parts it must give. The rows
 * set the two apart: SplitParm takes the separator as a whole string, keeps empty fields and
 * returns -1 for empty text or an empty separator, while SplitWords takes each separator character
 * on its own, drops empty pieces and returns 0 when no word is left.
 */
#include "pinyin/split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tindrel::pinyin {
namespace {

using Parts = std::vector<std::string>;
using Splitter = int (*)(std::string_view, std::string_view, Parts&);

struct SplitCase {
  const char* name;
  Splitter split;
  std::string text;
  std::string separator;
  int count;
  Parts parts;
};

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, GivesThePartsAndTheirCount) {
  const auto& c = GetParam();
  // The leftover element shows that a splitter clears the vector first, also when it returns -1 or
  // 0.
  Parts parts{"stale"};
  EXPECT_EQ(c.split(c.text, c.separator, parts), c.count);
  EXPECT_EQ(parts, c.parts);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTest,
    ::testing::Values(SplitCase{"parm_two_fields", SplitParm, "a|b", "|", 2, {"a", "b"}},
                      SplitCase{"parm_trailing_separator", SplitParm, "a|", "|", 2, {"a", ""}},
                      SplitCase{"parm_empty_middle", SplitParm, "a||b", "|", 3, {"a", "", "b"}},
                      SplitCase{"parm_separator_only", SplitParm, "|", "|", 2, {"", ""}},
                      SplitCase{"parm_no_separator", SplitParm, "abc", "|", 1, {"abc"}},
                      SplitCase{"parm_long_separator", SplitParm, "a<>b<>", "<>", 3, {"a", "b", ""}},
                      SplitCase{"parm_empty_text", SplitParm, "", "|", -1, {}},
                      SplitCase{"parm_empty_separator", SplitParm, "a|b", "", -1, {}},
                      SplitCase{"words_blanks_and_tabs", SplitWords, " chong \t qing ", "\t ", 2, {"chong", "qing"}},
                      SplitCase{"words_one_word", SplitWords, "le", "\t ", 1, {"le"}},
                      SplitCase{"words_separators_only", SplitWords, " \t ", "\t ", 0, {}},
                      SplitCase{"words_empty_text", SplitWords, "", "\t ", 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tindrel::pinyin
