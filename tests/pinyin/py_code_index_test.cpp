#include "pinyin/py_code_index.h"

#include <gtest/gtest.h>

namespace tindrel::pinyin {
namespace {

std::uint16_t Cell(int lead, int trail) { return PyCodeIndex[lead - 0x81][trail - 0x40]; }

TEST(PyCodeIndex, SymbolRowsAndRowFeHaveNoReading) {
  for (int lead = 0xA1; lead <= 0xFE; lead = lead == 0xA9 ? 0xFE : lead + 1) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) ASSERT_EQ(Cell(lead, trail), 0) << std::hex << lead << trail;
  }
}

TEST(PyCodeIndex, EveryCellNamesASyllable) {
  int withReading = 0;
  for (const auto& row : PyCodeIndex) {
    for (const std::uint16_t k : row) {
      ASSERT_LT(k, PyMusicCode.size());
      withReading += k != 0;
    }
  }
  // Every GBK character has one (20,897 codes); the few without are
  // compatibility forms Unihan gives no reading.
  EXPECT_GT(withReading, 20800);
  EXPECT_EQ(PyMusicCode[0], "");
  for (std::size_t k = 1; k < PyMusicCode.size(); ++k) {
    EXPECT_FALSE(PyMusicCode[k].empty());
    EXPECT_LE(PyMusicCode[k].size(), 6u);
  }
}

TEST(CharIndex, NumberFormsByTrailByte) {
  EXPECT_EQ(CharIndex[0xA1 - 0xA1], "1");
  EXPECT_EQ(CharIndex[0xAA - 0xA1], "10");
  EXPECT_EQ(CharIndex[0xAB - 0xA1], "");
  EXPECT_EQ(CharIndex[0xC4 - 0xA1], "20");
  EXPECT_EQ(CharIndex[0xC5 - 0xA1], "1");
  EXPECT_EQ(CharIndex[0xD8 - 0xA1], "20");
  EXPECT_EQ(CharIndex[0xE2 - 0xA1], "10");
  EXPECT_EQ(CharIndex[0xE3 - 0xA1], "");
  EXPECT_EQ(CharIndex[0xEE - 0xA1], "10");
  EXPECT_EQ(CharIndex[0xF1 - 0xA1], "1");
  EXPECT_EQ(CharIndex[0xFC - 0xA1], "12");
  EXPECT_EQ(CharIndex[0xFE - 0xA1], "");
}

}  // namespace
}  // namespace tindrel::pinyin
