#include "indexing/setting_items.h"

#include <gtest/gtest.h>

namespace tindrel::indexing {
namespace {

struct ItemsCase {
  std::string text;
  std::vector<std::string> items;
};

class SettingItemsTest : public ::testing::TestWithParam<ItemsCase> {};

TEST_P(SettingItemsTest, SplitsAsTheSettingsAreWritten) {
  EXPECT_EQ(ParseSettingItems(GetParam().text), GetParam().items) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingItemsTest,
    ::testing::Values(ItemsCase{"", {}}, ItemsCase{".txt,.doc", {".txt", ".doc"}},
                      // Leading blanks go, trailing ones stay.
                      ItemsCase{" .txt, .doc ", {".txt", ".doc "}},
                      // Line breaks end items and count as leading blanks.
                      ItemsCase{".txt\r\n.doc\n\n,.xls", {".txt", ".doc", ".xls"}},
                      ItemsCase{",,  ,.pdf,", {".pdf"}},
                      // Quotes protect commas and stay in the item.
                      ItemsCase{"\"d:\\a,b\",e:", {"\"d:\\a,b\"", "e:"}},
                      ItemsCase{"'x,y',z", {"'x,y'", "z"}},
                      // Order and letter case are kept.
                      ItemsCase{"D:\\Music,c:\\", {"D:\\Music", "c:\\"}}));

}  // namespace
}  // namespace tindrel::indexing
