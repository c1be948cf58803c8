#include "win32_test_support.h"

#include "win32/wide.h"

#include <cstdlib>
#include <thread>

namespace tindrel::testing {

std::wstring ToWindowsPath(std::string_view path) {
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
  const char* value = std::getenv(name);
  return value ? value : "";
}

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

void PumpMessagesFor(std::chrono::milliseconds duration) {
  PumpMessagesUntil([] { return false; }, duration);
}

}  // namespace tindrel::testing
