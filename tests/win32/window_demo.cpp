// A stand-alone launcher window with a demonstration index (Latin and
// Chinese names, hot keys, recent visits), for screenshots: tools/screenshot
// starts it under Wine and photographs the virtual display.
//
//   tindrel_window_demo [--lang=2052] [--text=TEXT] [--select=N] [--menu | --report | --about | --config]
#include "win32/about_form.h"
#include "win32/exception_form.h"
#include "win32/exception_trace.h"
#include "win32/icon_thread.h"
#include "win32/main_window.h"
#include "win32/wide.h"

#include "settings/settings.h"
#include "settings/utility.h"
#include "window_fakes.h"

#include <windows.h>
#include <shellapi.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace tindrel::win32 {
namespace {

using testing::Entry;

// Builds 14 rows in falling Hot order, 42 down to 1, the same number FakeSearch returns at most,
// so a text that matches everything shows all of them. `today` is a whole day number, as Run
// passes it.
std::vector<index::TFileData> DemoEntries(double today) {
  std::vector<index::TFileData> entries = {
      Entry(1, "记事本.lnk", index::ftAuto, 42, "Ctrl+Alt+N"),
      Entry(2, "Calculator", index::ftInner, 37),
      Entry(3, "Visual Studio Code.lnk", index::ftAuto, 30, "Ctrl+Alt+V"),
      Entry(4, "www.example.com", index::ftUrl, 21),
      Entry(5, "画图.lnk", index::ftAuto, 18),
      Entry(6, "ping 127.0.0.1", index::ftCommand, 12),
      Entry(7, "support@example.com", index::ftEmail, 9),
      Entry(8, "命令提示符.lnk", index::ftAuto, 8),
      Entry(9, "weather beijing", index::ftGoogle, 6),
      Entry(10, "Quarterly report.xls", index::ftManual, 5),
      Entry(11, "张伟", index::ftContact, 4),
      Entry(12, "Mouse", index::ftInner, 3),
      Entry(13, "Lock Computer", index::ftInner, 2),
      Entry(14, "Network Connections", index::ftInner, 1),
  };
  // The subscripts from here on are list positions, one less than the FileId: entries[4] is the
  // row with id 5. Inserting or reordering rows above means renumbering these lines. Each path
  // replaces the one Entry made up; rows not named here, such as entries[3], keep theirs.
  entries[0].FilePath = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Accessories\\记事本.lnk";
  entries[1].FilePath = "C:\\Windows\\system32\\calc.exe";
  entries[2].FilePath = "C:\\Users\\demo\\Desktop\\Visual Studio Code.lnk";
  entries[4].FilePath = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Accessories\\画图.lnk";
  entries[7].FilePath = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\命令提示符.lnk";
  entries[9].FilePath = "D:\\work\\Quarterly report.xls";
  entries[10].FilePath = "zhangwei@example.com, 13800000000";
  // Three rows start the same program, so FileParam is what tells them apart.
  entries[11].FilePath = "C:\\Windows\\system32\\rundll32.exe";
  entries[11].FileParam = "shell32.dll,Control_RunDLL main.cpl";
  entries[12].FilePath = "C:\\Windows\\system32\\rundll32.exe";
  entries[12].FileParam = "user32.dll,LockWorkStation";
  entries[13].FilePath = "C:\\Windows\\system32\\rundll32.exe";
  entries[13].FileParam = "shell32.dll,Control_RunDLL ncpa.cpl";
  for (size_t i = 0; i < entries.size(); ++i) {
    // FakeSearch looks in FullName, not FileName, so the Latin spellings added here let typed
    // letters reach a Chinese name: "jsb" finds the first row and "huatu" the fifth. Every other
    // row only gains a trailing space.
    entries[i].FullName = entries[i].FileName + " " + (i == 0 ? "jishiben jsb" : i == 4 ? "huatu ht" : "");
    entries[i].VisitTime = i % 3 == 0 ? today - 0.2 : today - 5;  // some visited today: bold
  }
  return entries;
}

// The demonstration entries name files this machine does not have: their
// icons come from the file type, as the shell gives them without the file.
UniqueIcon DemoIcon(const std::wstring& path, int size) {
  // A file that does exist keeps its own icon; the lookup by type below runs only when this one
  // comes back empty.
  if (UniqueIcon icon = LoadShellIcon(path, size)) return icon;
  SHFILEINFOW info{};
  // With SHGFI_USEFILEATTRIBUTES the shell goes by the extension and the attributes passed in, and
  // does not touch the disk. The shell offers two sizes here: 16 and below takes the small icon,
  // anything larger the large one, without scaling to `size`.
  const UINT flags = SHGFI_ICON | SHGFI_USEFILEATTRIBUTES | (size <= 16 ? SHGFI_SMALLICON : SHGFI_LARGEICON);
  // Zero means the shell found nothing, and the caller gets an empty icon. On success SHGFI_ICON
  // hands over an icon the caller must destroy, which is why it goes straight into a UniqueIcon.
  if (!::SHGetFileInfoW(path.c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof info, flags)) return {};
  return UniqueIcon(info.hIcon);
}

// A desktop behind the launcher, so its soft edge has something to blend over.
LRESULT CALLBACK BackdropProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // The window class has no background brush, so the colour has to be painted here. For this
  // message wparam carries the device context to paint on.
  if (message == WM_ERASEBKGND) {
    RECT rect{};
    ::GetClientRect(window, &rect);
    UniqueBrush brush(::CreateSolidBrush(RGB(58, 110, 165)));
    ::FillRect(reinterpret_cast<HDC>(wparam), &rect, brush.get());
    // Nonzero tells Windows that the background is done; zero would leave it marked as still to be
    // erased.
    return 1;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

UniqueWindow CreateBackdrop(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &BackdropProc;
  wc.hInstance = instance;
  wc.lpszClassName = L"TindrelDemoDesktop";
  ::RegisterClassExW(&wc);
  // The tool window style keeps the backdrop off the taskbar, and WS_EX_NOACTIVATE, with
  // SW_SHOWNOACTIVATE below, keeps it from taking the focus from the launcher. It covers the
  // primary screen only.
  UniqueWindow backdrop(::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, wc.lpszClassName, L"", WS_POPUP, 0, 0,
                                          ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN), nullptr,
                                          nullptr, instance, nullptr));
  ::ShowWindow(backdrop.get(), SW_SHOWNOACTIVATE);
  ::UpdateWindow(backdrop.get());
  return backdrop;
}

// Reads one --name=value from the raw command line. The value runs to the next " --" or to the
// end, so it may contain spaces: "--text=visual studio --menu" gives "visual studio". A missing
// option and an empty value both return an empty string.
std::string Option(const std::wstring& arguments, const std::wstring& name) {
  const size_t at = arguments.find(L"--" + name + L"=");
  if (at == std::wstring::npos) return {};
  // The 3 covers the two dashes and the equals sign: for "text" the value starts 7 characters
  // after the match.
  const size_t start = at + name.size() + 3;
  const size_t end = arguments.find(L" --", start);
  return Narrow(arguments.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
}

// Order matters throughout: the window's services refer to the locals declared before the form, so
// those must outlive it, and destruction in reverse order sees to that. The icon thread is the
// exception and is stopped by hand at the end.
int Run(HINSTANCE instance) {
  const std::wstring arguments = ::GetCommandLineW();
  const std::string lang = Option(arguments, L"lang");
  testing::FakeSettings settings;
  // Without --lang the language is 1033; a value that is not a number becomes 0 through atoi.
  settings.language_id = lang.empty() ? 1033 : std::atoi(lang.c_str());
  settings.flags[TSettingFlag::ShowTrayIcon] = true;
  settings.flags[TSettingFlag::CheckForUpdate] = true;
  settings.flags[TSettingFlag::AutoIndexDesktop] = true;
  settings.flags[TSettingFlag::AutoIndexAllPrograms] = true;
  settings::TServiceHosts hosts;
  hosts.SupportEmail = "support@example.com";
  settings::TUtility utility("1.0.0.0", hosts, settings.language_id);
  auto get_string = [&](std::string_view key) {
    // The window can change the language through SetLanguageId on the settings, while the utility
    // keeps its own; setting it before each lookup makes the next text follow the change.
    utility.SetLanguageId(settings.language_id);
    return utility.GetString(key);
  };

  testing::FakeSearch search;
  // floor drops the time of day and leaves the day number.
  search.entries = DemoEntries(std::floor(LocalNow()));
  testing::FakeStore store;
  // A second copy: what the window deletes or updates in the store does not change what the search
  // returns.
  store.entries = search.entries;
  testing::FakeLauncher launcher;
  testing::FakeFileSystem files;

  UniqueWindow backdrop;
  if (arguments.find(L"--backdrop") != std::wstring::npos) backdrop = CreateBackdrop(instance);

  TExceptionTracking tracking;
  TFormMainServices services{search, store, launcher, settings, files};
  services.GetString = get_string;
  services.TextToShortCut = testing::FakeTextToShortCut;
  services.ShortCutToText = testing::FakeShortCutToText;
  services.ReportException = [&](std::exception_ptr error) {
    return ShowExceptionReport(error, L"support@example.com", get_string);
  };
  services.ShowAbout = [&](HWND owner) {
    TFormAbout about(L"support@example.com", get_string, {});
    about.RunModal(owner);
  };
  // The icon thread, wired as the program wires it; stopped before the window goes.
  std::unique_ptr<TIconThread> icons;
  // The form is built before the icon thread, because the thread needs its handle. Requests made
  // in between find no thread and are dropped, and TakeLoadedIcons then answers with an empty
  // list.
  services.RequestIcon = [&](TIconRequest request) {
    if (icons) icons->Request(std::move(request));
  };
  services.TakeLoadedIcons = [&] { return icons ? icons->TakeLoaded() : std::vector<TLoadedIcon>{}; };
  TFormMain form(instance, std::move(services));
  // The thread's callback holds a reference to the form, so the thread must not outlive it.
  icons = std::make_unique<TIconThread>(form.handle(), TFormMain::kIconMessage, [&form] { return form.SyncId(); },
                                        DemoIcon);
  form.Commands().LoadString();
  form.Commands().ApplySettingMarks();
  form.edChange();
  form.ShowSelf();
  // Both ends of the selection are the same position past the text, so the caret stands at the end
  // and nothing is highlighted.
  if (const std::string text = Option(arguments, L"text"); !text.empty()) {
    ::SetWindowTextW(form.EditHandle(), Widen(text).c_str());
    ::SendMessageW(form.EditHandle(), EM_SETSEL, text.size(), text.size());
  }
  // Follows --text so that the row number applies to the list as that text leaves it.
  if (const std::string row = Option(arguments, L"select"); !row.empty()) {
    form.List().Select(std::atoi(row.c_str()));
    form.RefreshEditIcon();
  }
  form.SetTrimAfterHide(false);
  // The first match in this chain wins: --menu together with --about opens the menu only. The
  // timer callback needs the message loop, so the click comes about 1.5 seconds in, with the loop
  // running; killing the timer there makes it a single click.
  if (arguments.find(L"--menu") != std::wstring::npos) {
    // A right click on the tray icon, with the pointer inside the window.
    RECT rect{};
    ::GetWindowRect(form.handle(), &rect);
    ::SetCursorPos(rect.left + 60, rect.top + 120);
    ::SetTimer(form.handle(), 0, 1500, [](HWND window, UINT, UINT_PTR id, DWORD) {
      ::KillTimer(window, id);
      ::PostMessageW(window, TTrayIcon::kCallbackMessage, 1, WM_RBUTTONUP);
    });
  } else if (arguments.find(L"--config") != std::wstring::npos) {
    // As a first start under scripts/run shows it: the demonstration drive.
    settings.include_ext = std::string(settings::kDefaultIncludeExt);
    // The command below is posted, not sent, so it waits for the message loop and finds both
    // settings already filled.
    settings.include_dir = "d:\\";
    ::PostMessageW(form.handle(), WM_COMMAND, miConfig, 0);
  } else if (arguments.find(L"--about") != std::wstring::npos) {
    ::SendMessageW(form.handle(), WM_COMMAND, miAboutTindrel, 0);
  } else if (arguments.find(L"--report") != std::wstring::npos) {
    search.entries.clear();  // "boom" throws in the search
    ::SetWindowTextW(form.EditHandle(), L"boom");
  }
  const int exit_code = RunMessageLoop();
  // `icons` is declared before the form and would otherwise be destroyed after it, leaving the
  // thread's callback with a form that is gone.
  icons.reset();
  return exit_code;
}

}  // namespace
}  // namespace tindrel::win32

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  // Stands outside the try so that COM stays initialised until everything in Run has been
  // destroyed, and through the message box as well.
  tindrel::win32::ComApartment apartment;
  try {
    return tindrel::win32::Run(instance);
  } catch (const std::exception& e) {
    ::MessageBoxW(nullptr, tindrel::win32::Widen(e.what()).c_str(), L"demo", MB_OK);
    return 1;
  }
}
