/*
 * Converts between calendar fields, fractional day numbers and fixed-width text. Both directions
 * go through whole days counted from 1970-01-01, which kEpochFromCivilZero shifts to and from the
 * index's own day zero. Writing clamps and floors to a whole second, while reading checks the form
 * and the field ranges before it builds a value.
 */
#include "index/visit_time.h"

#include <cmath>
#include <cstdint>

namespace tindrel::index {
namespace {

constexpr double kSecondsPerDay = 86400;
constexpr std::int64_t kEpochFromCivilZero = -25569;  // 1899-12-30 counted from 1970-01-01
constexpr double kFirstDay = -657434;                 // 0100-01-01
constexpr double kLastDay = 2958465;                  // 9999-12-31

// Days from 1970-01-01 to a proleptic Gregorian date (after H. Hinnant).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so that a leap day comes last: 2024-02-29 becomes year 2023, day
  // 365 of it (from 0), and the result is 19782.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

// The inverse of DaysFromCivil: 19782 gives era 5, year 23 of it, day 365, and so 2024-02-29
// again.
Civil CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

// Reads exactly `count` digits at `pos`.
bool ReadDigits(std::string_view text, std::size_t& pos, std::size_t count, int& value) {
  // `pos` moves only on success, but `value` may hold a partial number after a failure.
  if (pos + count > text.size()) return false;
  value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[pos + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  pos += count;
  return true;
}

bool ReadChar(std::string_view text, std::size_t& pos, char expected) {
  if (pos >= text.size() || text[pos] != expected) return false;
  ++pos;
  return true;
}

}  // namespace

double MakeVisitTime(int year, int month, int day, int hour, int minute, int second) {
  const std::int64_t days =
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochFromCivilZero;
  // The time of day is added forward from midnight even before day zero: 1899-12-29 18:00 is -1 +
  // 0.75 = -0.25.
  return static_cast<double>(days) + (hour * 3600 + minute * 60 + second) / kSecondsPerDay;
}

std::string VisitTimeToText(double visit_time) {
  // Must come first: NaN would pass both clamps below, and llround has no defined result for it.
  if (!std::isfinite(visit_time)) visit_time = 0;
  if (visit_time < kFirstDay) visit_time = kFirstDay;
  // Ends on 23:59:59 of the last day, which keeps the year at four digits.
  if (visit_time >= kLastDay + 1) visit_time = kLastDay + 86399 / kSecondsPerDay;
  // Whole milliseconds first, so that a time built from whole seconds does
  // not drop one through rounding error; then the fraction of a second goes.
  const auto milliseconds = static_cast<std::int64_t>(std::llround(visit_time * kSecondsPerDay * 1000));
  // Division truncates toward zero, so a negative remainder takes one more off: -1500 ms becomes
  // -2 s.
  std::int64_t seconds = milliseconds / 1000 - (milliseconds % 1000 < 0);
  std::int64_t days = seconds / 86400;
  seconds -= days * 86400;
  // Brings the time of day back into range: -0.25 gives day 0 and -21600 s, which turn into day -1
  // and 64800 s, 18:00.
  if (seconds < 0) seconds += 86400, --days;
  const Civil date = CivilFromDays(days + kEpochFromCivilZero);
  // Written digit by digit: every stored row has one, and a formatted print
  // costs a batch insert a noticeable share of its time.
  std::string text = "0000-00-00 00:00:00";
  // Fills digits leftward from `end` and leaves the template's zeros as padding: month 3 writes
  // only text[6], giving "03".
  const auto put = [&text](std::size_t end, std::int64_t value) {
    for (std::size_t at = end; value > 0; value /= 10) text[--at] = static_cast<char>('0' + value % 10);
  };
  put(4, date.year);
  put(7, date.month);
  put(10, date.day);
  put(13, seconds / 3600);
  put(16, seconds / 60 % 60);
  put(19, seconds % 60);
  return text;
}

double VisitTimeFromText(std::string_view text) {
  std::size_t pos = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  const bool ok = ReadDigits(text, pos, 4, year) && ReadChar(text, pos, '-') && ReadDigits(text, pos, 2, month) &&
                  ReadChar(text, pos, '-') && ReadDigits(text, pos, 2, day) && ReadChar(text, pos, ' ') &&
                  ReadDigits(text, pos, 2, hour) && ReadChar(text, pos, ':') && ReadDigits(text, pos, 2, minute) &&
                  ReadChar(text, pos, ':') && ReadDigits(text, pos, 2, second) && pos == text.size();
  if (!ok || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) return 0;
  return MakeVisitTime(year, month, day, hour, minute, second);
}

double StoredVisitTime(double visit_time) { return VisitTimeFromText(VisitTimeToText(visit_time)); }

// Floor rather than truncation, so that -0.25 belongs to day -1 and not to day 0.
double DateOf(double visit_time) { return std::floor(visit_time); }

}  // namespace tindrel::index
