/*
 * Turns setting values into their written text and parses such text back, keeping no state between
 * calls. Unreadable text raises no error: ParseDecimal and TextToDate return nothing, while
 * TextToInteger and TextToBool fall back to -1 and false. Text is taken as it stands, so a blank
 * before or after a number or date makes it unreadable.
 */
#include "settings/config_values.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <limits>

#include "settings/ascii.h"

namespace tindrel::settings {
namespace {

constexpr std::array<std::string_view, 3> kTrueTexts = {"TRUE", "YES", "Y"};
constexpr std::array<std::string_view, 3> kFalseTexts = {"FALSE", "NO", "N"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Empty text counts as no digits, which is how TextToDate turns down "2024--01", whose month is
// empty.
bool AllDigits(std::string_view s) {
  for (const char c : s) {
    if (!IsDigit(c)) return false;
  }
  return !s.empty();
}

// Whether the text is a decimal number ("-1", "0.0", "+2.5") that is not zero.
// Nothing when it is not a number.
std::optional<bool> IsNonZeroNumber(std::string_view text) {
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // One side of the point may be missing, as in "5." or ".5", but not both, so "." and a lone sign
  // are no numbers.
  if (whole.empty() && fraction.empty()) return std::nullopt;
  if ((!whole.empty() && !AllDigits(whole)) || (!fraction.empty() && !AllDigits(fraction))) return std::nullopt;
  // The digits are never converted, so a number of any length works without overflow. "-0.50" has
  // lost its sign by now, and the 5 is the first character that is neither "0" nor "."; "0.00" has
  // none and is zero.
  return text.find_first_not_of("0.") != std::string_view::npos;
}

}  // namespace

std::string BoolToText(bool value) { return value ? "TRUE" : "FALSE"; }

bool TextToBool(std::string_view text) {
  for (const std::string_view t : kTrueTexts) {
    if (EqualsNoCase(text, t)) return true;
  }
  for (const std::string_view f : kFalseTexts) {
    if (EqualsNoCase(text, f)) return false;
  }
  return IsNonZeroNumber(text).value_or(false);
}

std::string IntegerToText(std::int32_t value) { return std::to_string(value); }

std::optional<std::int64_t> ParseDecimal(std::string_view text) {
  // from_chars takes a "-" but not a "+".
  const bool plus = !text.empty() && text[0] == '+';
  if (plus) text.remove_prefix(1);
  // Without the second test "+-7" would pass, because from_chars would read the remaining "-7".
  if (text.empty() || (plus && text[0] == '-')) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops quietly at the first character it cannot use, so "12a" gives 12 with no
  // error; only the end position shows the leftover.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::int32_t TextToInteger(std::string_view text) {
  const std::optional<std::int64_t> value = ParseDecimal(text);
  // The range is checked in 64 bits, before narrowing: 2147483648 parses but gives -1. A caller
  // cannot tell that from a written "-1".
  if (!value || *value < std::numeric_limits<std::int32_t>::min() || *value > std::numeric_limits<std::int32_t>::max()) {
    return -1;
  }
  return static_cast<std::int32_t>(*value);
}

std::string DateToText(std::chrono::sys_days day) {
  const std::chrono::year_month_day date(day);
  std::array<char, 32> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return buffer.data();
}

std::optional<std::chrono::sys_days> TextToDate(std::string_view text) {
  const std::size_t first = text.find('-');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = text.find('-', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const std::string_view year = text.substr(0, first);
  const std::string_view month = text.substr(first + 1, second - first - 1);
  const std::string_view day = text.substr(second + 1);
  if (year.size() != 4 || !AllDigits(year) || month.size() > 2 || !AllDigits(month) || day.size() > 2 ||
      !AllDigits(day)) {
    return std::nullopt;
  }
  // The length and digit checks above leave one to four digits, so from_chars cannot fail here and
  // its result needs no test.
  const auto number = [](std::string_view digits) {
    int n = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), n);
    return n;
  };
  const std::chrono::year_month_day date{std::chrono::year{number(year)},
                                         std::chrono::month{static_cast<unsigned>(number(month))},
                                         std::chrono::day{static_cast<unsigned>(number(day))}};
  // Converting without this check would roll an impossible day over: 2024-02-30 would become
  // 2024-03-01.
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_days(date);
}

}  // namespace tindrel::settings
