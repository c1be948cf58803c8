#include "win32/shell_execute.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

#include "win32/wide.h"

namespace tindrel::win32 {
namespace {

// The call reaches the shell whole: program, parameters and working folder.
// cmd writes a file into its working folder, which the test then finds.
TEST(ShellExecute, StartsTheProgramWithItsParametersInItsFolder) {
  wchar_t base[MAX_PATH + 1];
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, base);
  ASSERT_GT(n, 0u);
  const std::string folder = Narrow(std::wstring(base, n)) + "tindrel_shell_" + std::to_string(::GetCurrentProcessId());
  // Wine reuses process ids across runs in one prefix: a folder left by an
  // earlier run that could not clean up is taken over, its marker removed.
  ASSERT_TRUE(::CreateDirectoryW(Widen(folder).c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS);
  const std::string marker = folder + "\\ran.txt";
  ::DeleteFileW(Widen(marker).c_str());
  ASSERT_EQ(::GetFileAttributesW(Widen(marker).c_str()), INVALID_FILE_ATTRIBUTES) << "a stale " << marker;

  TShellExecute shell;
  EXPECT_TRUE(shell.Execute({"", "cmd", "/C \"echo ran> ran.txt\"", folder, platform::TShowState::Normal}));

  bool found = false;
  for (int i = 0; i < 200 && !found; ++i) {
    found = ::GetFileAttributesW(Widen(marker).c_str()) != INVALID_FILE_ATTRIBUTES;
    if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(found) << marker;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // let cmd close the file
  ::DeleteFileW(Widen(marker).c_str());
  ::RemoveDirectoryW(Widen(folder).c_str());
}

// A failing start is reported as such, without an exception.
TEST(ShellExecute, AMissingProgramReportsAFailedStart) {
  TShellExecute shell;
  EXPECT_FALSE(shell.Execute({"open", "Z:\\no\\such\\program-tindrel.exe", "", "", platform::TShowState::Normal}));
}

}  // namespace
}  // namespace tindrel::win32
