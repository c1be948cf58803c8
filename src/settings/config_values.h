// The written forms of the kinds of value the settings file holds, and how
// text that someone else wrote is read back into them.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tindrel::settings {

// Day 0 of the date-time count, which the file's dates use for "never".
inline constexpr std::chrono::sys_days kNeverDate{std::chrono::year{1899} / 12 / 30};

// "TRUE" or "FALSE".
std::string BoolToText(bool value);

// TRUE, YES, Y are true and FALSE, NO, N false, letter case aside; any other
// text is read as a decimal number, true when it is not zero. Text that is not
// a number is false.
bool TextToBool(std::string_view text);

std::string IntegerToText(std::int32_t value);

// A decimal integer with an optional sign ("+7", "-7") and nothing else
// around it; nothing for any other text, overflow included.
std::optional<std::int64_t> ParseDecimal(std::string_view text);

// ParseDecimal's number; -1 for anything else, overflow of 32 bits included.
std::int32_t TextToInteger(std::string_view text);

// The day as yyyy-mm-dd.
std::string DateToText(std::chrono::sys_days day);

// A day written as yyyy-mm-dd (month and day with one or two digits); nothing
// for any other text or an impossible day.
std::optional<std::chrono::sys_days> TextToDate(std::string_view text);

}  // namespace tindrel::settings
