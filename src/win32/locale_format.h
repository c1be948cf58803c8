// The user's locale for dates, times and decimal numbers.
#pragma once

#include "platform/locale_format.h"

namespace tindrel::win32 {

class TWin32LocaleFormat final : public platform::ILocaleFormat {
 public:
  platform::TLocalTime FileTimeToLocal(std::uint64_t file_time) const override;
  std::string ShortDate(const platform::TLocalTime& time) const override;
  std::string LongTime(const platform::TLocalTime& time) const override;
  std::string DecimalSeparator() const override;
};

}  // namespace tindrel::win32
