#include "pinyin/spell_version.h"

#include <gtest/gtest.h>

#include "pinyin/gbk.h"

namespace tindrel::pinyin {
namespace {

TEST(SpellCodeVersion, FollowsThePolyphoneWords) {
  const std::string empty = SpellCodeVersion();
  EXPECT_EQ(empty.size(), 16u);
  EXPECT_EQ(empty.find_first_not_of("0123456789abcdef"), std::string::npos);

  PolyPhone table;
  table.LoadPolyPhoneText("重庆|chong qing\n", kGbkCodePage);
  const std::string with_word = SpellCodeVersion(table);
  EXPECT_NE(with_word, empty);
  // The same words give the same version; another reading or a split
  // elsewhere gives another.
  PolyPhone same;
  same.LoadPolyPhoneText("重庆 | chong  qing\r\n", kGbkCodePage);
  EXPECT_EQ(SpellCodeVersion(same), with_word);
  for (const char* other : {"重庆|zhong qing\n", "重庆|chongqing\n", "重庆|chong qing\n音|yin\n"}) {
    PolyPhone changed;
    changed.LoadPolyPhoneText(other, kGbkCodePage);
    EXPECT_NE(SpellCodeVersion(changed), with_word) << other;
  }
}

}  // namespace
}  // namespace tindrel::pinyin
