/*
 * Pins down how address-book properties become text. SPropValueToTypeStr names a property from its
 * tag, SPropValueToStr renders the value according to the type in the tag, and FloatToStr writes
 * the floating-point numbers. The tables run from ordinary values to edge cases, and the
 * properties are built with the helpers of the fakes.
 */
#include "contacts/prop_value_text.h"

#include "contacts/fakes.h"

#include <gtest/gtest.h>

#include <bit>

namespace tindrel::contacts {
namespace {

using testing::FakeLocale;
using testing::FileTime;
using testing::Number;
using testing::Text;

// Only the upper 16 bits of the tag choose the name. An identifier outside the table appears in
// brackets as upper-case hexadecimal without leading zeros, so 0x00010003 gives [1].
TEST(SPropValueToTypeStr, NamesByIdentifierAloneAndHexForTheUnknown) {
  const struct {
    std::uint32_t tag;
    std::string name;
  } cases[] = {
      {0x3001001E, "DISPLAY_NAME"},
      {0x3001001F, "DISPLAY_NAME"},  // the Unicode form has the same name
      {0x3003001E, "EMAIL_ADDRESS"},
      // Aliases share these identifiers; the first name of the table wins.
      {0x3A1C001E, "MOBILE_TELEPHONE_NUMBER"},
      {0x3A08001E, "BUSINESS_TELEPHONE_NUMBER"},
      {0x3A21001E, "PAGER_TELEPHONE_NUMBER"},
      {0x3A27001E, "LOCALITY"},
      {0x0FFF0102, "ENTRYID"},
      {0x0C150003, "RECIPIENT_TYPE"},
      {0x80010003, "[8001]"},
      {0x800A001E, "[800A]"},
      {0x00010003, "[1]"},
  };
  for (const auto& c : cases) {
    // The value bits are zero throughout, as the name does not depend on them.
    EXPECT_EQ(SPropValueToTypeStr(Number(c.tag, 0)), c.name) << std::hex << c.tag;
  }
}

// The tag is fixed to a binary type, and the size in the expected text comes from the length of
// the vector.
platform::TPropValue Bytes(std::vector<std::uint8_t> bytes) {
  platform::TPropValue prop;
  prop.ulPropTag = 0x0FFF0102;
  prop.bytes = std::move(bytes);
  return prop;
}

TEST(SPropValueToStr, ValueTextsByType) {
  // Its separator is a comma by default, so 1.5 is expected as 1,5; a point in the result would
  // mean that the locale was not asked.
  FakeLocale locale;
  const struct {
    const char* what;
    platform::TPropValue value;
    std::string text;
  } cases[] = {
      {"16-bit signed", Number(0x80010002, 0xFFFE), "-2"},
      {"32-bit signed", Number(0x3A4D0003, 0xFFFFFFFF), "-1"},
      {"32-bit positive", Number(0x3A4D0003, 2147483647), "2147483647"},
      {"Boolean is the unsigned 16-bit value", Number(0x3A40000B, 0xFFFF), "65535"},
      {"Boolean true", Number(0x3A40000B, 1), "1"},
      {"single float, locale separator", Number(0x80010004, std::bit_cast<std::uint32_t>(1.5f)), "1,5"},
      {"double", Number(0x80010005, std::bit_cast<std::uint64_t>(-0.25)), "-0,25"},
      {"error is empty", Number(0x3A1C000A, 0x8004010F), ""},
      {"8-bit text", Text(0x3A1C, "13800138000"), "13800138000"},
      {"Unicode text", Text(0x3001, "张三", PT_UNICODE), "张三"},
      {"time of day", Number(0x30070040, FileTime(2024, 3, 5, 14, 5, 9)), "2024-03-05 14:05:09"},
      {"midnight has no time", Number(0x3A420040, FileTime(1990, 12, 31)), "1990-12-31"},
      {"four bytes as a little-endian number", Bytes({1, 0, 0, 0}), "[Binary - Size: 4 bytes] (00000001)"},
      {"four bytes, high ones", Bytes({0xEF, 0xBE, 0xAD, 0xDE}), "[Binary - Size: 4 bytes] (DEADBEEF)"},
      {"other sizes show the size alone", Bytes({1, 2, 3}), "[Binary - Size: 3 bytes]"},
      {"empty binary", Bytes({}), "[Binary - Size: 0 bytes]"},
      {"unknown type", Number(0x80010048, 0), "[Unknown type 48]"},
      {"multi-valued text is unknown", Number(0x3A54101E, 0), "[Unknown type 101E]"},
  };
  // The type decides how the same bits are read: 0xFFFE as a signed 16-bit value is 65534 - 65536
  // = -2, while a Boolean of 0xFFFF stays 65535. A time at exactly midnight is shown as a date
  // alone.
  for (const auto& c : cases) EXPECT_EQ(SPropValueToStr(c.value, locale), c.text) << c.what;
}

// Plain notation holds up to 15 digits before the point and down to 0.0001; beyond that an
// exponent is used, without a plus sign or leading zeros. The range is judged after rounding to 15
// digits, and trailing zeros are dropped.
TEST(FloatToStr, GeneralFormWithFifteenDigits) {
  const struct {
    double number;
    std::string text;
  } cases[] = {
      {0, "0"},
      {1, "1"},
      {-12.5, "-12.5"},
      {0.1, "0.1"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {123456789012345, "123456789012345"},
      {1e15, "1E15"},
      {1.5e20, "1.5E20"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {-2.5e-7, "-2.5E-7"},
      {1.23456789012345678, "1.23456789012346"},
      {999999999999999.9, "1E15"},  // rounds up to 16 digits before the point
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.number, "."), c.text) << c.number;
}

}  // namespace
}  // namespace tindrel::contacts
