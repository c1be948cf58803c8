// Entry point of tindrel.exe: builds the program, runs its start-up sequence
// and its message loop.
#include "app/application.h"
#include "win32/wide.h"

#include <windows.h>

#include <exception>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  try {
    tindrel::app::TApplication application(instance);
    application.Start();
    return application.Run();
  } catch (const std::exception& e) {
    // Only what fails before the window exists lands here; later failures
    // go to the exception report.
    ::MessageBoxW(nullptr, tindrel::win32::Widen(e.what()).c_str(), L"Tindrel", MB_OK | MB_ICONERROR);
    return 1;
  }
}
