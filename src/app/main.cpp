// Entry point of tindrel.exe: builds the program, runs its start-up sequence
// and its message loop -- or, started with a path, adds that path to the
// index and ends without a window.
#include "app/add_mode.h"
#include "app/application.h"
#include "win32/command_line.h"
#include "win32/wide.h"

#include <windows.h>

#include <exception>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  try {
    if (const auto path = tindrel::win32::FirstArgument(::GetCommandLineW())) {
      tindrel::app::RunAddMode(*path);
      return 0;
    }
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
