#include "search/words.h"

#include <gtest/gtest.h>

namespace tindrel::search {
namespace {

struct SplitCase {
  const char* text;
  std::vector<std::string> words;
};

class SplitWordsTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitWordsTest, Splits) { EXPECT_EQ(SplitWords(GetParam().text), GetParam().words); }

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitWordsTest,
    ::testing::Values(SplitCase{"", {}}, SplitCase{"   ", {}}, SplitCase{"jsb", {"jsb"}},
                      SplitCase{"a b", {"a", "b"}}, SplitCase{"a  b", {"a", "b"}}, SplitCase{"  a   b  ", {"a", "b"}},
                      // a quote opens a run to the end when it is not closed
                      SplitCase{"o'b", {"o'b"}}, SplitCase{"o'b c", {"o'b c"}},
                      SplitCase{"'new york' x", {"'new york'", "x"}},
                      SplitCase{"\"a b\"c d", {"\"a b\"c", "d"}},
                      // a quote of the other kind does not close the run
                      SplitCase{"\"it's here\" x", {"\"it's here\"", "x"}},
                      SplitCase{"'a\" b' c", {"'a\" b'", "c"}},
                      // tabs are no separators; multi-byte characters stay whole
                      SplitCase{"a\tb", {"a\tb"}}, SplitCase{"记事本 jsb", {"记事本", "jsb"}},
                      SplitCase{"\xE3\x80\x80x", {"\xE3\x80\x80x"}}));

}  // namespace
}  // namespace tindrel::search
