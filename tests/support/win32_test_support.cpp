/*
 * Converts paths, pumps messages, counts GUI objects and threads, makes temporary folders, runs
 * programs and finds windows for the Windows tests. The helpers stand mostly alone;
 * PumpMessagesFor is built on PumpMessagesUntil, and CountGuiObjects falls back to probing handle
 * values where the system call is not implemented. Failures mostly come back as values, such as
 * nullopt, null or -1, for the test to judge.
 */
#include "win32_test_support.h"

#include "win32/handles.h"
#include "win32/wide.h"

#include <tlhelp32.h>

#include <cstdlib>
#include <thread>

namespace tindrel::testing {

std::wstring ToWindowsPath(std::string_view path) {
  // Only a path starting with "/" changes: /tmp/a becomes Z:\tmp\a, since Wine maps Z: to the Unix
  // root by default. Others are just widened.
  std::wstring result = win32::Widen(path);
  if (!result.empty() && result.front() == L'/') {
    for (auto& c : result) {
      if (c == L'/') c = L'\\';
    }
    result.insert(0, L"Z:");
  }
  return result;
}

std::string EnvironmentValue(const char* name) {
  // An unset variable and an empty one give the same result.
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Tests the condition after emptying the queue and before looking at the clock, so even a zero
// timeout gives one full round. Each wait lasts 10 ms at most, so a condition that changes without
// a message is still noticed.
bool PumpMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    MSG msg{};
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

namespace {

// Wine accepts a handle's 16-bit index alone (no generation) for any live
// object at that index, so every index can be probed.
unsigned ProbeGdiObjects() {
  unsigned count = 0;
  for (ULONG_PTR index = 1; index <= 0xFFFF; ++index) {
    if (::GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0) ++count;
  }
  return count;
}

// USER handle indexes start at 0x20 and go in steps of 2. Windows are shared
// by every process; only this process's count.
unsigned ProbeUserObjects() {
  const DWORD self = ::GetCurrentProcessId();
  unsigned count = 0;
  for (ULONG_PTR index = 0x20; index <= 0xFFFF; index += 2) {
    const auto window = reinterpret_cast<HWND>(index);
    DWORD owner = 0;
    if (::IsWindow(window) && ::GetWindowThreadProcessId(window, &owner) && owner == self) {
      ++count;
      continue;
    }
    if (::IsMenu(reinterpret_cast<HMENU>(index))) {
      ++count;
      continue;
    }
    ICONINFO info{};
    if (::GetIconInfo(reinterpret_cast<HICON>(index), &info)) {
      ++count;
      // GetIconInfo creates new bitmaps that the caller owns. Left alone, each probe would add to
      // the GDI objects being counted.
      if (info.hbmColor) ::DeleteObject(info.hbmColor);
      if (info.hbmMask) ::DeleteObject(info.hbmMask);
    }
  }
  return count;
}

}  // namespace

GuiObjectCounts CountGuiObjects() {
  HANDLE self = ::GetCurrentProcess();
  ::SetLastError(ERROR_SUCCESS);
  // Zero can be a real count as well as a failure, so the last error is cleared beforehand and
  // tells the two apart.
  const DWORD gdi = ::GetGuiResources(self, GR_GDIOBJECTS);
  if (gdi == 0 && ::GetLastError() == ERROR_CALL_NOT_IMPLEMENTED) {
    const unsigned gdi_objects = ProbeGdiObjects();  // first: probing icons makes and frees bitmaps
    return GuiObjectCounts{gdi_objects, ProbeUserObjects()};
  }
  return GuiObjectCounts{gdi, ::GetGuiResources(self, GR_USEROBJECTS)};
}

TempFolder::TempFolder(std::wstring_view prefix) {
  // Together with the process id, the counter gives each folder its own name within a run, such as
  // x-1234-1 and then x-1234-2.
  static int count = 0;
  path_ = std::filesystem::temp_directory_path() /
          (std::wstring(prefix) + L"-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++count));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  // The error-code overload keeps the destructor from throwing when a file is still in use; the
  // folder may then remain.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void PumpMessagesFor(std::chrono::milliseconds duration) {
  // The condition never holds, so pumping runs for the full duration.
  PumpMessagesUntil([] { return false; }, duration);
}

std::optional<DWORD> RunToEnd(const std::filesystem::path& program, std::wstring command_line,
                              const std::filesystem::path& working_folder, std::chrono::milliseconds timeout) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  const std::wstring folder = working_folder.wstring();
  // CreateProcessW may write into the command line, which is why it is taken by value. An empty
  // folder passes null, and the program inherits the current directory.
  if (!::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
    return std::nullopt;
  }
  win32::UniqueKernelHandle process(info.hProcess);
  win32::UniqueKernelHandle thread(info.hThread);
  // A timeout gives nullopt, just like a failed start, so 99 never reaches the caller as an exit
  // code.
  if (::WaitForSingleObject(process.get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
    ::TerminateProcess(process.get(), 99);
    return std::nullopt;
  }
  DWORD exit_code = 1;
  if (!::GetExitCodeProcess(process.get(), &exit_code)) return std::nullopt;
  return exit_code;
}

HWND FindWindowOfProcess(DWORD process_id, std::wstring_view class_name) {
  struct Search {
    DWORD process_id;
    std::wstring_view class_name;
    HWND found = nullptr;
  } search{process_id, class_name};
  ::EnumWindows(
      [](HWND window, LPARAM lparam) -> BOOL {
        // The callback captures nothing, so the search state travels through the LPARAM.
        auto* s = reinterpret_cast<Search*>(lparam);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        wchar_t name[64]{};
        ::GetClassNameW(window, name, 64);
        // Both the process and the full class name must match. The first match ends the
        // enumeration, which covers top-level windows only.
        if (owner == s->process_id && s->class_name == name) {
          s->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

int ThreadCount(DWORD process_id) {
  // A thread snapshot covers the whole system whatever process id is given, hence the filter on
  // the owner below.
  win32::UniqueKernelHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot || snapshot.get() == INVALID_HANDLE_VALUE) return -1;
  THREADENTRY32 entry{};
  // Thread32First fails unless the size is set beforehand.
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = ::Thread32First(snapshot.get(), &entry); more; more = ::Thread32Next(snapshot.get(), &entry)) {
    if (entry.th32OwnerProcessID == process_id) ++count;
  }
  return count;
}

}  // namespace tindrel::testing
