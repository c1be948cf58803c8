/*
 * Converts file times to local time and formats dates, times and the decimal separator by the
 * user's regional settings. Failed conversions and date or time formatting throw, while the
 * separator falls back to a point.
 */
#include "win32/locale_format.h"

#include "win32/error.h"
#include "win32/wide.h"

#include <windows.h>

namespace tindrel::win32 {
namespace {

// The day of the week stays zero; GetDateFormatEx works out the right one from the date.
SYSTEMTIME ToSystemTime(const platform::TLocalTime& time) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(time.year);
  st.wMonth = static_cast<WORD>(time.month);
  st.wDay = static_cast<WORD>(time.day);
  st.wHour = static_cast<WORD>(time.hour);
  st.wMinute = static_cast<WORD>(time.minute);
  st.wSecond = static_cast<WORD>(time.second);
  st.wMilliseconds = static_cast<WORD>(time.millisecond);
  return st;
}

}  // namespace

platform::TLocalTime TWin32LocaleFormat::FileTimeToLocal(std::uint64_t file_time) const {
  // FILETIME holds two 32-bit halves, low first: 0x100000002 becomes low 2, high 1.
  FILETIME ft{static_cast<DWORD>(file_time & 0xFFFFFFFF), static_cast<DWORD>(file_time >> 32)};
  SYSTEMTIME utc{};
  SYSTEMTIME local{};
  if (!::FileTimeToSystemTime(&ft, &utc)) ThrowLastError("FileTimeToSystemTime");
  // The null zone means the system's current one, with daylight saving applied as of the converted
  // date.
  if (!::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) ThrowLastError("SystemTimeToTzSpecificLocalTime");
  return {local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond, local.wMilliseconds};
}

std::string TWin32LocaleFormat::ShortDate(const platform::TLocalTime& time) const {
  const SYSTEMTIME st = ToSystemTime(time);
  wchar_t text[128];
  // The returned length includes the terminating null, so zero can only mean failure.
  if (::GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, text, 128, nullptr) == 0) {
    ThrowLastError("GetDateFormatEx");
  }
  return Narrow(text);
}

std::string TWin32LocaleFormat::LongTime(const platform::TLocalTime& time) const {
  const SYSTEMTIME st = ToSystemTime(time);
  wchar_t text[128];
  if (::GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &st, nullptr, text, 128) == 0) ThrowLastError("GetTimeFormatEx");
  return Narrow(text);
}

std::string TWin32LocaleFormat::DecimalSeparator() const {
  wchar_t text[8];
  if (::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, text, 8) == 0) return ".";
  return Narrow(text);
}

}  // namespace tindrel::win32
