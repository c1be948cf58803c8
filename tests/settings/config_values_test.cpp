/*
 * Checks the conversions between configuration text and booleans, integers and dates. Readers take
 * the whole text without trimming it, and report text they can't read through their result: false,
 * -1 or no date. Writers produce one fixed form, while the readers accept several.
 */
#include "settings/config_values.h"

#include <gtest/gtest.h>

namespace tindrel::settings {
namespace {

using namespace std::chrono;

struct BoolCase {
  std::string text;
  bool value;
};

class TextToBoolTest : public ::testing::TestWithParam<BoolCase> {};

TEST_P(TextToBoolTest, Reads) { EXPECT_EQ(TextToBool(GetParam().text), GetParam().value) << GetParam().text; }

// Words match in any case, and a number is true when it is not zero, so "-1" and "2.5" are true
// but "-0" and "0.0" are false. Unreadable text such as "1.2.3" can't be told from a real false.
INSTANTIATE_TEST_SUITE_P(Texts, TextToBoolTest,
                         ::testing::Values(BoolCase{"TRUE", true}, BoolCase{"true", true}, BoolCase{"yes", true},
                                           BoolCase{"Y", true}, BoolCase{"y", true}, BoolCase{"1", true},
                                           BoolCase{"-1", true}, BoolCase{"2.5", true}, BoolCase{"FALSE", false},
                                           BoolCase{"no", false}, BoolCase{"n", false}, BoolCase{"0", false},
                                           BoolCase{"0.0", false}, BoolCase{"-0", false}, BoolCase{"word", false},
                                           BoolCase{"", false}, BoolCase{" 1", false}, BoolCase{"yes ", false},
                                           BoolCase{"1.2.3", false}, BoolCase{"-", false}, BoolCase{".", false}));

TEST(BoolToTextTest, WritesUpperCase) {
  EXPECT_EQ(BoolToText(true), "TRUE");
  EXPECT_EQ(BoolToText(false), "FALSE");
}

struct IntegerCase {
  std::string text;
  std::int32_t value;
};

class TextToIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(TextToIntegerTest, Reads) { EXPECT_EQ(TextToInteger(GetParam().text), GetParam().value) << GetParam().text; }

// The full 32-bit range is accepted, and 2147483648, one past its end, gives -1 instead of
// wrapping. Since -1 also marks unreadable text, a caller can't tell it from a stored -1.
INSTANTIATE_TEST_SUITE_P(Texts, TextToIntegerTest,
                         ::testing::Values(IntegerCase{"2052", 2052}, IntegerCase{"-7", -7}, IntegerCase{"+7", 7},
                                           IntegerCase{"0", 0}, IntegerCase{"2147483647", 2147483647},
                                           IntegerCase{"-2147483648", INT32_MIN}, IntegerCase{"abc", -1},
                                           IntegerCase{"", -1}, IntegerCase{"12x", -1}, IntegerCase{" 12", -1},
                                           IntegerCase{"2147483648", -1}, IntegerCase{"+-1", -1},
                                           IntegerCase{"1.0", -1}, IntegerCase{"$10", -1}));

TEST(IntegerToTextTest, WritesDecimalWithSign) {
  EXPECT_EQ(IntegerToText(-1033), "-1033");
  EXPECT_EQ(IntegerToText(2052), "2052");
}

struct DateCase {
  std::string text;
  // Empty means the text is not a date; kNeverDate is a real day, 1899-12-30, and is returned as
  // such.
  std::optional<sys_days> day;
};

class TextToDateTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(TextToDateTest, Reads) { EXPECT_EQ(TextToDate(GetParam().text), GetParam().day) << GetParam().text; }

// The order is year, month, day, with four digits for the year and one or two for the others. The
// day must exist: 2024-02-29 is read, but 2023-02-29 is not, as 2023 is no leap year.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextToDateTest,
    ::testing::Values(DateCase{"2024-03-07", sys_days{2024y / 3 / 7}}, DateCase{"2024-3-7", sys_days{2024y / 3 / 7}},
                      DateCase{"1899-12-30", kNeverDate}, DateCase{"2024-02-29", sys_days{2024y / 2 / 29}},
                      DateCase{"2023-02-29", std::nullopt}, DateCase{"2024-13-01", std::nullopt},
                      DateCase{"2024-00-01", std::nullopt}, DateCase{"3/7/2024", std::nullopt},
                      DateCase{"24-03-07", std::nullopt}, DateCase{"2024-03-07 00:00", std::nullopt},
                      DateCase{"", std::nullopt}, DateCase{"--", std::nullopt}, DateCase{"2024-003-07", std::nullopt}));

TEST(DateToTextTest, WritesTheDayAndReadsItBack) {
  // kNeverDate is included because it is stored like any other day and must come back as the same
  // marker.
  for (const sys_days day : {kNeverDate, sys_days{2024y / 3 / 7}, sys_days{1999y / 12 / 31}}) {
    EXPECT_EQ(TextToDate(DateToText(day)), day) << DateToText(day);
  }
  // Month and day are padded to two digits on writing, although the reader also takes 2024-3-7.
  EXPECT_EQ(DateToText(sys_days{2024y / 3 / 7}), "2024-03-07");
}

}  // namespace
}  // namespace tindrel::settings
