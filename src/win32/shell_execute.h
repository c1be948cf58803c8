// The shell port on ShellExecuteW.
#pragma once

#include "platform/shell.h"

namespace tindrel::win32 {

class TShellExecute final : public platform::IShell {
 public:
  // ShellExecuteW with no owner window. Its result is not examined: a start
  // that fails (no program for the file, a missing browser) still counts as
  // a visit, and the shell shows its own message where it has one.
  void Execute(const platform::TShellCall& call) override;
};

}  // namespace tindrel::win32
