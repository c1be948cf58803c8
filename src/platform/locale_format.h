// The user's locale for texts of dates and numbers.
#pragma once

#include <cstdint>
#include <string>

namespace tindrel::platform {

struct TLocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

class ILocaleFormat {
 public:
  virtual ~ILocaleFormat() = default;
  // A file time (100 ns steps since 1601-01-01 UTC) as the local time.
  virtual TLocalTime FileTimeToLocal(std::uint64_t file_time) const = 0;
  // The date in the locale's short date form, the time in its long time form.
  virtual std::string ShortDate(const TLocalTime& time) const = 0;
  virtual std::string LongTime(const TLocalTime& time) const = 0;
  virtual std::string DecimalSeparator() const = 0;
};

}  // namespace tindrel::platform
