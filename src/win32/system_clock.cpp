/*
 * Gives the local time as an OLE Automation date: days since 30 December 1899, the fraction being
 * the time.
 */
#include "win32/system_clock.h"

#include "win32/error.h"

#include <windows.h>
#include <oleauto.h>

namespace tindrel::win32 {

double TSystemClock::Now() const {
  SYSTEMTIME local{};
  ::GetLocalTime(&local);
  double days = 0;
  if (!::SystemTimeToVariantTime(&local, &days)) ThrowLastError("SystemTimeToVariantTime");
  return days;
}

}  // namespace tindrel::win32
