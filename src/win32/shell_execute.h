// The shell port on ShellExecuteW.
#pragma once

#include "platform/shell.h"

namespace tindrel::win32 {

class TShellExecute final : public platform::IShell {
 public:
  // ShellExecuteW with no owner window; false when it fails (no program for
  // the file, a missing browser), after the shell's own message where it has one.
  bool Execute(const platform::TShellCall& call) override;
};

}  // namespace tindrel::win32
