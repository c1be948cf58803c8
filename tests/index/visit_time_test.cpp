/*
 * Pins how visit times, doubles that count days from 1899-12-30, turn into stored text and back:
 * the text form with its limits, the exact round trip, the zero given for unreadable text, and the
 * cut to midnight.
 */
#include "index/visit_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tindrel::index {
namespace {

TEST(VisitTimeTest, WritesTheStoredForm) {
  const struct {
    double time;
    std::string text;
  } cases[] = {
      {0, "1899-12-30 00:00:00"},
      {MakeVisitTime(2006, 10, 17), "2006-10-17 00:00:00"},
      {MakeVisitTime(2008, 3, 3, 14, 5, 9), "2008-03-03 14:05:09"},
      {MakeVisitTime(2008, 3, 3, 14, 5, 9) + 0.9 / 86400, "2008-03-03 14:05:09"},  // fraction dropped
      {MakeVisitTime(2024, 2, 29, 23, 59, 59), "2024-02-29 23:59:59"},
      {-1, "1899-12-29 00:00:00"},
      {1e12, "9999-12-31 23:59:59"},
      {std::numeric_limits<double>::quiet_NaN(), "1899-12-30 00:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(VisitTimeToText(c.time), c.text) << c.time;
}

TEST(VisitTimeTest, WholeSecondsRoundTripExactly) {
  // Doubles are compared with ==, so parsing must give back exactly the value MakeVisitTime
  // computed. The step of 7 shares no factor with 60, so the samples reach each second and minute
  // value without trying all 86400.
  for (int second = 0; second < 86400; second += 7) {
    const double time = MakeVisitTime(2010, 6, 1, second / 3600, second / 60 % 60, second % 60);
    ASSERT_EQ(VisitTimeFromText(VisitTimeToText(time)), time) << second;
    ASSERT_EQ(StoredVisitTime(time), time) << second;
  }
}

TEST(VisitTimeTest, UnreadableTextIsZero) {
  for (const char* text : {"", "2006-10-17", "2006-10-17 00.00.00", "2006-13-01 00:00:00", "2006-10-17 24:00:00",
                           "x006-10-17 00:00:00", "2006-10-17 00:00:00 "}) {
    EXPECT_EQ(VisitTimeFromText(text), 0) << text;
  }
}

TEST(VisitTimeTest, DateOfIsMidnight) {
  EXPECT_EQ(DateOf(MakeVisitTime(2024, 3, 5, 14, 5, 9)), MakeVisitTime(2024, 3, 5));
}

}  // namespace
}  // namespace tindrel::index
