// Machine facts for the default settings: the system folder, the drives and
// the system language.
#pragma once

#include "platform/system_info.h"

namespace tindrel::win32 {

class TWin32SystemInfo : public platform::ISystemInfo {
 public:
  std::string SystemFolder() const override;
  std::vector<std::string> LogicalDriveRoots() const override;
  bool IsFixedDrive(const std::string& root) const override;
  std::uint16_t SystemDefaultLangId() const override;
};

}  // namespace tindrel::win32
