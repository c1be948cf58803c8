/*
 * Shows an exception's text in a message box, and falls back to fixed text when preparing that
 * message itself throws.
 */
#include "win32/boundary.h"

#include "win32/wide.h"

#include <string>

namespace tindrel::win32 {

void ShowExceptionMessage(std::exception_ptr error) noexcept {
  try {
    std::wstring text = L"Unknown exception";
    try {
      // Rethrowing is how the type behind an exception_ptr is recovered.
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      text = Widen(e.what());
    } catch (...) {
    }
    ::MessageBoxW(nullptr, text.c_str(), L"Tindrel", MB_OK | MB_ICONERROR | MB_TASKMODAL);
  } catch (...) {
    ::MessageBoxW(nullptr, L"Unknown exception", L"Tindrel", MB_OK | MB_ICONERROR | MB_TASKMODAL);
  }
}

}  // namespace tindrel::win32
