// Facts about this machine that the default settings are built from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tindrel::platform {

class ISystemInfo {
 public:
  virtual ~ISystemInfo() = default;

  // The Windows system folder ("C:\Windows\system32"), UTF-8; empty when the
  // system does not say.
  virtual std::string SystemFolder() const = 0;

  // The roots of the logical drives in drive-letter order ("C:\", "D:\").
  virtual std::vector<std::string> LogicalDriveRoots() const = 0;

  // Whether the drive of `root` is a fixed disk (not removable, optical,
  // network or RAM).
  virtual bool IsFixedDrive(const std::string& root) const = 0;

  // The system default language identifier (1033 U.S. English, 2052
  // Simplified Chinese).
  virtual std::uint16_t SystemDefaultLangId() const = 0;
};

}  // namespace tindrel::platform
