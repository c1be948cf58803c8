// Entry point of tindrel.exe: builds the main window and runs the message loop.
#include "win32/main_window.h"
#include "win32/wide.h"

#include <windows.h>

#include <exception>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  try {
    tindrel::win32::ComApartment apartment;
    tindrel::win32::TFormMain form(instance);
    form.LoadString();
    form.ApplySettingMarks();
    form.edChange();
    return tindrel::win32::RunMessageLoop();
  } catch (const std::exception& e) {
    ::MessageBoxW(nullptr, tindrel::win32::Widen(e.what()).c_str(), L"Tindrel", MB_OK | MB_ICONERROR);
    return 1;
  }
}
