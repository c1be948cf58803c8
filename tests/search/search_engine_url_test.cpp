/*
 * Checks how an engine name and a keyword become a search address: the name picks host and path,
 * and the keyword is percent-encoded behind them.
 */
#include "search/search_engine_url.h"

#include <gtest/gtest.h>

namespace tindrel::search {
namespace {

struct UrlCase {
  const char* engine;
  const char* keyword;
  const char* url;
};

class SearchEngineUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(SearchEngineUrlTest, BuildsTheAddress) {
  settings::TServiceHosts hosts;
  // Three different hosts, so that a wrong choice of engine shows in the address.
  hosts.GoogleHost = "g.test";
  hosts.GoogleChinaHost = "gc.test";
  hosts.BaiduHost = "b.test";
  EXPECT_EQ(GetSearchEngineUrl(GetParam().engine, GetParam().keyword, hosts), GetParam().url);
}

// Spaces, control bytes, bytes beyond ASCII and some punctuation are encoded; &, =, +, / and ?
// pass unchanged. In the tab row, byte 09 becomes %09 and 7F becomes %7F, while ~ stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchEngineUrlTest,
    ::testing::Values(UrlCase{"Google", "notes", "http://g.test/search?q=notes"},
                      UrlCase{"Google China", "notes", "http://gc.test/search?q=notes"},
                      UrlCase{"Baidu", "notes", "http://b.test/s?wd=notes"},
                      // exact names only; anything else is Google
                      UrlCase{"baidu", "notes", "http://g.test/search?q=notes"},
                      UrlCase{"", "notes", "http://g.test/search?q=notes"},
                      UrlCase{"Google", "a b", "http://g.test/search?q=a%20b"},
                      UrlCase{"Google", "a&b=c+d/e", "http://g.test/search?q=a&b=c+d/e"},
                      UrlCase{"Google", "*#%<>[]", "http://g.test/search?q=%2A%23%25%3C%3E%5B%5D"},
                      UrlCase{"Google", "what?", "http://g.test/search?q=what?"},
                      UrlCase{"Google", "tab\there\x7F~", "http://g.test/search?q=tab%09here%7F~"},
                      UrlCase{"Baidu", "记事本", "http://b.test/s?wd=%E8%AE%B0%E4%BA%8B%E6%9C%AC"},
                      UrlCase{"Google", "caf\xC3\xA9", "http://g.test/search?q=caf%C3%A9"}));

// Encoding starts after the question mark: without one even the space in "a b" stays, and an empty
// query adds nothing.
TEST(EncodeUrlQuery, LeavesAnAddressWithoutQueryAlone) {
  EXPECT_EQ(EncodeUrlQuery("http://a b/c"), "http://a b/c");
  EXPECT_EQ(EncodeUrlQuery("http://h/p?"), "http://h/p?");
}

}  // namespace
}  // namespace tindrel::search
