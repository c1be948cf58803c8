// Helpers for Windows tests running under Wine.
#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tindrel::testing {

// A path as the test harness passes it (a Unix path from CMake) in the form
// Windows calls accept: "/work/x/y.exe" becomes "Z:\work\x\y.exe" under Wine.
// Windows paths pass through unchanged.
std::wstring ToWindowsPath(std::string_view path);

// The value of an environment variable, or empty text.
std::string EnvironmentValue(const char* name);

// Dispatches this thread's messages until `done` returns true or `timeout`
// passes; returns whether `done` became true.
bool PumpMessagesUntil(const std::function<bool()>& done,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Dispatches this thread's messages for a while.
void PumpMessagesFor(std::chrono::milliseconds duration);

// Runs a program with a command line (its own name first) in a working
// folder (empty: this one's) and waits for it to end; its exit code. A
// program that cannot start gives none, one that does not end in time is
// ended and gives none.
std::optional<DWORD> RunToEnd(const std::filesystem::path& program, std::wstring command_line,
                              const std::filesystem::path& working_folder = {},
                              std::chrono::milliseconds timeout = std::chrono::seconds(30));

// A top-level window of the given class that belongs to the process, or null.
HWND FindWindowOfProcess(DWORD process_id, std::wstring_view class_name);

// The threads of the process now; -1 when they cannot be listed.
int ThreadCount(DWORD process_id);

// The process's GDI objects and USER objects (windows, menus, icons and
// cursors). GetGuiResources where the system has it. Wine has not: there the
// live handles are found by probing every handle value of this process's
// tables, which takes about a second.
struct GuiObjectCounts {
  unsigned gdi = 0;
  unsigned user = 0;
  bool operator==(const GuiObjectCounts&) const = default;
};
GuiObjectCounts CountGuiObjects();

// A new folder under the temporary folder, removed with all it holds when
// the object goes.
class TempFolder {
 public:
  explicit TempFolder(std::wstring_view prefix);
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace tindrel::testing
