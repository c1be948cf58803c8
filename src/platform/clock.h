// The local date and time, as the index stores it.
#pragma once

namespace tindrel::platform {

class IClock {
 public:
  virtual ~IClock() = default;

  // Now, local time, in days since 1899-12-30 00:00 (the fraction is the
  // time of day).
  virtual double Now() const = 0;
};

}  // namespace tindrel::platform
