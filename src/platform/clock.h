// The local date and time.
#pragma once

namespace tindrel::platform {

class IClock {
 public:
  virtual ~IClock() = default;

  // The local date and time now, as days since 1899-12-30 00:00 with the
  // time of day as the fraction (the form of TFileData::VisitTime).
  virtual double Now() const = 0;
};

}  // namespace tindrel::platform
