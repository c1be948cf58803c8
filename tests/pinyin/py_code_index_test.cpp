#include "pinyin/py_code_index.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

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
  // The first and last code of each run of number forms, and the gaps.
  const std::pair<int, std::string_view> cells[] = {
      {0xA1, "1"}, {0xAA, "10"}, {0xAB, ""},  {0xB0, ""},   {0xB1, "1"}, {0xC4, "20"}, {0xC5, "1"},
      {0xD8, "20"}, {0xD9, "1"}, {0xE2, "10"}, {0xE3, ""},  {0xE5, "1"}, {0xEE, "10"}, {0xF0, ""},
      {0xF1, "1"}, {0xFC, "12"}, {0xFD, ""},  {0xFE, ""}};
  for (const auto& [trail, value] : cells) EXPECT_EQ(CharIndex[trail - 0xA1], value) << std::hex << trail;
}

}  // namespace
}  // namespace tindrel::pinyin
