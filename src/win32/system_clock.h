// The clock port on the system's local time.
#pragma once

#include "platform/clock.h"

namespace tindrel::win32 {

class TSystemClock : public platform::IClock {
 public:
  double Now() const override;
};

}  // namespace tindrel::win32
