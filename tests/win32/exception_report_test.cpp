// The exception report: its text, the call stack recorded at the throw, and
// the dialog driven from a second thread while the first runs its modal loop.
#include "win32/about_form.h"
#include "win32/error.h"
#include "win32/exception_form.h"
#include "win32/exception_report.h"
#include "win32/exception_trace.h"
#include "win32/fault_report.h"
#include "win32/main_window.h"

#include "window_fakes.h"
#include "win32_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace tindrel::win32 {
namespace {

// Text after the last CR LF is not returned but fails the check: for "a\r\nb" the search stops
// with start at 3 while the size is 4.
std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "every line ends with CR LF, the last one too";
  return lines;
}

TEST(ExceptionReportTest, ListsTheSystemTheExceptionAndItsStackLineByLine) {
  TSystemFacts facts;
  facts.os = "Windows 10 (10.0.19045) Workstation Service Pack 0.0";
  facts.cpu = "Some CPU";
  // 8 << 32 is 34359738368; its low 32 bits are all zero, so a figure cut short would show as 0.
  facts.total_physical = 8ull << 32;  // figures above 4 GB are not cut to 32 bits
  facts.free_physical = 2;
  facts.total_page_file = 3;
  facts.free_page_file = 4;
  facts.total_virtual = 5;
  facts.free_virtual = 6;
  const std::string report =
      FormatExceptionReport(facts, "std::runtime_error: disk full", {"tindrel.exe+0x10 A", "tindrel.exe+0x20 B"});
  // The empty line parts the system's figures from the exception, and the stack lines follow the
  // exception directly.
  EXPECT_EQ(SplitCrLf(report), (std::vector<std::string>{
                                   "OS: Windows 10 (10.0.19045) Workstation Service Pack 0.0",
                                   "CPU: Some CPU",
                                   "Total Physical Memory: 34359738368",
                                   "Free Physical Memory: 2",
                                   "Total PageFile Memory: 3",
                                   "Free PageFile Memory: 4",
                                   "Total Virtual Memory: 5",
                                   "Free Virtual Memory: 6",
                                   "",
                                   "std::runtime_error: disk full",
                                   "tindrel.exe+0x10 A",
                                   "tindrel.exe+0x20 B",
                               }));
}

TEST(ExceptionReportTest, ReadsTheSystemNow) {
  const TSystemFacts facts = ReadSystemFacts();
  EXPECT_TRUE(facts.os.starts_with("Windows")) << facts.os;
  EXPECT_GT(facts.total_physical, 0u);
  EXPECT_LE(facts.free_physical, facts.total_physical);
  EXPECT_GT(facts.total_virtual, 0u);
  EXPECT_EQ(facts.cpu.find_first_of(' '), facts.cpu.empty() ? std::string::npos : facts.cpu.find_first_of(' '));
  EXPECT_FALSE(!facts.cpu.empty() && (facts.cpu.front() == ' ' || facts.cpu.back() == ' '));
}

struct DescribeCase {
  std::function<void()> thrower;
  std::string expected;
};

class DescribeExceptionTest : public ::testing::TestWithParam<DescribeCase> {};

TEST_P(DescribeExceptionTest, NamesTheClassAndTheMessage) {
  try {
    GetParam().thrower();
    FAIL() << "nothing thrown";
  } catch (...) {
    EXPECT_EQ(DescribeException(std::current_exception()), GetParam().expected);
  }
}

// The class name and the colon appear even without a message: an empty logic_error and a thrown
// int, which has no message at all, both end after the colon and a space.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DescribeExceptionTest,
    ::testing::Values(DescribeCase{[] { throw std::runtime_error("disk full"); }, "std::runtime_error: disk full"},
                      DescribeCase{[] { throw std::logic_error(""); }, "std::logic_error: "},
                      DescribeCase{[] { throw Win32Error("CreateFileW(x)", 5); },
                                   "tindrel::win32::Win32Error: CreateFileW(x) failed (error 5: Access denied.)"},
                      DescribeCase{[] { throw 42; }, "int: "}));

// Kept out of line, and with a call after the recursion, so that each level has a stack frame of
// its own. A depth of 3 gives four frames, for 3, 2, 1 and 0.
[[gnu::noinline]] void ThrowFromDeepInside(int depth) {
  if (depth == 0) throw std::runtime_error("deep");
  ThrowFromDeepInside(depth - 1);
  ::GetTickCount();  // not a tail call
}

TEST(ExceptionTraceTest, RecordsTheStackOfTheLastThrowWhileTracking) {
  // Must be alive before the throw, because the stack is recorded at that moment and is already
  // unwound when the handler runs.
  TExceptionTracking tracking;
  try {
    ThrowFromDeepInside(3);
  } catch (const std::exception&) {
  }
  const std::vector<void*> stack = LastThrowStack();
  // Four frames of ThrowFromDeepInside and the one of this test make at least five.
  ASSERT_GE(stack.size(), 5u);
  std::string all;
  for (const std::string& line : DescribeStack(stack)) all += line + "\n";
  EXPECT_NE(all.find(".exe+0x"), std::string::npos) << all;
  EXPECT_NE(all.find("ThrowFromDeepInside"), std::string::npos) << all;
}

TEST(FaultReportTest, NamesTheFaultAndWhatWasDoneToWhichAddress) {
  struct Case {
    DWORD code;
    std::vector<ULONG_PTR> parameters;
    std::string line;
  };
  // For an access violation the first parameter tells the kind of access (0 reading, 1 writing, 8
  // executing) and the second the address. Without parameters the line ends after the code, and a
  // code that is not known by name is called a processor fault.
  const Case cases[] = {
      {EXCEPTION_ACCESS_VIOLATION, {1, 0x10}, "Access violation (0xC0000005): writing address 0x10"},
      {EXCEPTION_ACCESS_VIOLATION, {0, 0}, "Access violation (0xC0000005): reading address 0x0"},
      {EXCEPTION_ACCESS_VIOLATION, {8, 0x7ff0}, "Access violation (0xC0000005): executing address 0x7ff0"},
      {EXCEPTION_ACCESS_VIOLATION, {}, "Access violation (0xC0000005)"},
      {EXCEPTION_INT_DIVIDE_BY_ZERO, {}, "Integer division by zero (0xC0000094)"},
      {EXCEPTION_STACK_OVERFLOW, {}, "Stack overflow (0xC00000FD)"},
      {0xE0001234, {}, "Processor fault (0xE0001234)"},
  };
  for (const Case& c : cases) {
    EXCEPTION_RECORD record{};
    record.ExceptionCode = c.code;
    // The count tells which entries of the array are filled. The rest of the record is zero, so
    // ignoring the count would turn the case without parameters into "reading address 0x0".
    record.NumberParameters = static_cast<DWORD>(c.parameters.size());
    for (size_t i = 0; i < c.parameters.size(); ++i) record.ExceptionInformation[i] = c.parameters[i];
    EXPECT_EQ(DescribeFault(record), c.line);
  }
}

// The name is fixed because two processes must arrive at the same file: the one that faults writes
// the report, and the test that started it reads it. They share no memory, so the file carries the
// text across.
std::filesystem::path FaultReportFile() {
  wchar_t folder[MAX_PATH + 1]{};
  EXPECT_NE(::GetTempPathW(MAX_PATH + 1, folder), 0u);
  return std::filesystem::path(folder) / L"tindrel_fault_report_test.txt";
}

// Read at run time, so the compiler cannot see the bad address.
volatile std::uintptr_t g_bad_address = 0x10;

// Kept out of line so that the fault happens in a function with a frame and a name of its own,
// which the test then looks for in the report.
[[gnu::noinline]] void WriteThrough(std::uintptr_t where) {
  *reinterpret_cast<volatile int*>(where) = 7;
  ::GetTickCount();  // not a tail call
}

// Runs in a process of its own: the fault ends it.
TEST(FaultReportDeathTest, AFaultIsReportedWithTheStackItHappenedOnAndEndsTheProcess) {
  const std::filesystem::path file = FaultReportFile();
  // Removes what an earlier run may have left, so that a report found below was written by this
  // one.
  std::filesystem::remove(file);
  // The process must end with the exception's own code. The cast is needed because ExitedWithCode
  // takes an int, and 0xC0000005 is above the largest positive one.
  EXPECT_EXIT(
      {
        TFaultReporting reporting([&file](const std::string& report) {
          // The stream is a temporary, closed at the end of this statement, so the report is in
          // the file before the fault ends the process.
          std::ofstream(file, std::ios::binary) << report;
        });
        WriteThrough(g_bad_address);
      },
      ::testing::ExitedWithCode(static_cast<int>(EXCEPTION_ACCESS_VIOLATION)), "");
  std::ifstream in(file, std::ios::binary);
  const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(report.find("\r\nAccess violation (0xC0000005): writing address 0x10\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("WriteThrough"), std::string::npos) << "the faulting function heads the stack\n" << report;
  // Windows does not delete a file that is still open in this way, so the stream is closed before
  // the removal.
  in.close();
  std::filesystem::remove(file);
}

TEST(ExceptionTraceTest, RecordsNothingWithoutTracking) {
  // Starts with one entry, so it ends empty only if LastThrowStack returned an empty stack.
  std::vector<void*> stack{nullptr};
  // A new thread has no earlier throw of its own that could be mistaken for this one. The join
  // makes the result ready to read.
  std::thread([&] {
    try {
      ThrowFromDeepInside(1);
    } catch (const std::exception&) {
    }
    stack = LastThrowStack();
  }).join();
  EXPECT_TRUE(stack.empty());
}

// Finds a dialog of this process by its title, waiting for it to open (it
// shows once its initialisation is over).
HWND WaitForDialog(const wchar_t* title) {
  // 500 tries 20 ms apart make about ten seconds, after which the caller gets null. #32770 is the
  // window class Windows gives to dialogs.
  for (int i = 0; i < 500; ++i) {
    HWND dialog = ::FindWindowW(L"#32770", title);
    if (dialog && ::IsWindowVisible(dialog)) return dialog;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return nullptr;
}

std::wstring ItemText(HWND dialog, int id) {
  // Longer text is cut to 4095 characters, as the last place holds the terminating null.
  wchar_t text[4096]{};
  ::GetDlgItemTextW(dialog, id, text, 4096);
  return text;
}

// Takes the edit control itself, not the dialog and an id, and holds up to 255 characters.
std::wstring TextOfReport(HWND report) {
  wchar_t text[256]{};
  ::SendMessageW(report, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
  return text;
}

// GetWindowRect answers in screen coordinates. MapWindowPoints takes the rectangle as two points
// and shifts both into the dialog's client area, so the results can be compared with the layout.
RECT ClientRectOf(HWND dialog, int id) {
  RECT r{};
  HWND item = ::GetDlgItem(dialog, id);
  ::GetWindowRect(item, &r);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// A key without a text comes back as itself, so a wrong key shows up in the dialog and in the
// failed comparison.
std::string EnglishString(std::string_view key) {
  if (key == "FormExceptionCaption") return "Unknown Exception";
  if (key == "FormExceptionlbl1") return "A unknown exception occurred.";
  if (key == "FormExceptionbtnContinue") return "&Continue";
  if (key == "FormExceptionbtnCloseApplication") return "Close &Application";
  if (key == "FormAboutCaption") return "About Tindrel";
  if (key == "lblTindrelCaption") return "Tindrel Version 1.2.3.4";
  if (key == "lblCopyrightCaption") return "Copyright (C) the maker";
  if (key == "btnOkCaption") return "&OK";
  return std::string(key);
}

// One way to end the dialog: `answer` is run by the second thread while the dialog is open, and
// `expected` is what RunModal must then return. The answers post their message, so that thread
// does not wait on a dialog that is closing.
struct DialogCase {
  const char* name;
  std::function<void(HWND)> answer;
  int expected;
};

class ExceptionDialogTest : public ::testing::TestWithParam<DialogCase> {};

TEST_P(ExceptionDialogTest, EndsAsTheUserChooses) {
  // An ASSERT in the second thread leaves just its lambda. This flag is set after the last check
  // there, so the first thread can tell that none of them cut the run short.
  std::atomic<bool> checked{false};
  std::vector<std::wstring> mails;
  // Started before the dialog exists, because RunModal below keeps the first thread busy until the
  // dialog is answered. WaitForDialog bridges the time until it shows.
  std::thread user([&] {
    HWND dialog = WaitForDialog(L"Unknown Exception");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ItemText(dialog, TFormException::kReportId), L"line 1\r\nline 2\r\n");
    EXPECT_EQ(ItemText(dialog, TFormException::kHeadlineId), L"A unknown exception occurred.");
    EXPECT_EQ(ItemText(dialog, TFormException::kEmailId), L"support@example.com");
    EXPECT_EQ(ItemText(dialog, TFormException::kCloseApplication), L"Close &Application");
    EXPECT_EQ(ItemText(dialog, TFormException::kContinue), L"&Continue");
    RECT client{};
    ::GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, 474);
    EXPECT_EQ(client.bottom, 335);
    const RECT report = ClientRectOf(dialog, TFormException::kReportId);
    EXPECT_EQ(report.left, 16);
    EXPECT_EQ(report.top, 84);
    EXPECT_EQ(report.right - report.left, 441);
    EXPECT_TRUE(::GetWindowLongPtrW(::GetDlgItem(dialog, TFormException::kReportId), GWL_STYLE) & ES_READONLY);
    // Keyboard order: the report, Close Application, Continue.
    HWND report_edit = ::GetDlgItem(dialog, TFormException::kReportId);
    HWND next = ::GetNextDlgTabItem(dialog, report_edit, FALSE);
    EXPECT_EQ(next, ::GetDlgItem(dialog, TFormException::kCloseApplication));
    EXPECT_EQ(::GetNextDlgTabItem(dialog, next, FALSE), ::GetDlgItem(dialog, TFormException::kContinue));
    // The low word of the reply is the id of the button that Enter presses; the high word is a
    // flag and is cut off.
    EXPECT_EQ(LOWORD(::SendMessageW(dialog, DM_GETDEFID, 0, 0)), TFormException::kCloseApplication);
    // Escape does not close it, in the report's text either (a multi-line
    // edit would close its dialog); the address opens a mail.
    ::SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    ::SendMessageW(report_edit, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    ::SendMessageW(report_edit, WM_CHAR, 27, 0x00010001);
    ::SendMessageW(report_edit, WM_KEYUP, VK_ESCAPE, 0xC0010001);
    EXPECT_TRUE(::IsWindow(dialog));
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(TFormException::kEmailId, STN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, TFormException::kEmailId)));
    checked = true;
    GetParam().answer(dialog);
  });
  TFormException form("line 1\r\nline 2\r\n", L"support@example.com", EnglishString,
                      [&](const std::wstring& address) { mails.push_back(address); });
  const INT_PTR result = form.RunModal(nullptr);
  user.join();
  EXPECT_TRUE(checked);
  EXPECT_EQ(result, GetParam().expected);
  // Exactly one address: the click opens one mail, and neither Escape nor the closing adds
  // another.
  EXPECT_EQ(mails, std::vector<std::wstring>{L"support@example.com"});
}

// Sends Ctrl down, A down, A up, Ctrl up; the entries from index 2 on are the releases. The input
// goes to whichever window has the keyboard, so the caller must bring its dialog to the front
// first.
void PressCtrlA() {
  INPUT keys[4]{};
  const WORD codes[4] = {VK_CONTROL, 'A', 'A', VK_CONTROL};
  for (int i = 0; i < 4; ++i) {
    keys[i].type = INPUT_KEYBOARD;
    keys[i].ki.wVk = codes[i];
    keys[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
  }
  ::SendInput(4, keys, sizeof(INPUT));
}

TEST(ExceptionDialogTest, CtrlASelectsTheWholeReport) {
  // Both start with values other than the expected 0 and 16, so a selection that was not read
  // cannot pass.
  DWORD start = 1;
  DWORD end = 0;
  std::thread user([&] {
    HWND dialog = WaitForDialog(L"Unknown Exception");
    ASSERT_NE(dialog, nullptr);
    HWND report = ::GetDlgItem(dialog, TFormException::kReportId);
    ::SendMessageW(report, EM_SETSEL, 0, 0);
    ::SetForegroundWindow(dialog);
    PressCtrlA();
    // SendInput merely queues the keys, so the selection is polled until it is no longer empty,
    // for about two seconds at most.
    for (int i = 0; i < 100 && end == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ::SendMessageW(report, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    }
    EXPECT_EQ(TextOfReport(report), L"line 1\r\nline 2\r\n") << "typing changes nothing";
    ::PostMessageW(::GetDlgItem(dialog, TFormException::kContinue), BM_CLICK, 0, 0);
  });
  TFormException form("line 1\r\nline 2\r\n", L"support@example.com", EnglishString, [](const std::wstring&) {});
  form.RunModal(nullptr);
  user.join();
  EXPECT_EQ(start, 0u);
  // Six letters and a CR LF make 8 characters a line, 16 for both.
  EXPECT_EQ(end, 16u) << "all of \"line 1\\r\\nline 2\\r\\n\"";
}

// The close box must give the same result as Continue, so closing the report does not count as a
// wish to end the program.
INSTANTIATE_TEST_SUITE_P(
    Answers, ExceptionDialogTest,
    ::testing::Values(
        DialogCase{"Continue",
                   [](HWND d) { ::PostMessageW(::GetDlgItem(d, TFormException::kContinue), BM_CLICK, 0, 0); },
                   TFormException::kContinue},
        DialogCase{"CloseApplication",
                   [](HWND d) { ::PostMessageW(::GetDlgItem(d, TFormException::kCloseApplication), BM_CLICK, 0, 0); },
                   TFormException::kCloseApplication},
        DialogCase{"CloseBox", [](HWND d) { ::PostMessageW(d, WM_CLOSE, 0, 0); }, TFormException::kContinue}),
    [](const ::testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

// Follows a throw the whole way: the menu command calls ShowAbout, which throws, the window hands
// the exception to ReportException, and that opens the dialog on this same thread. The
// SendMessageW that started it returns after the second thread has pressed Continue.
TEST(ExceptionDialogTest, AThrowInAWindowHandlerOpensTheReportAndContinueKeepsTheProgram) {
  // Without this the report would have no stack recorded at the throw, and the check for stack
  // lines below needs one.
  TExceptionTracking tracking;
  std::wstring report;
  testing::FakeParts parts;
  TFormMainServices services = parts.Services();
  services.ReportException = [](std::exception_ptr error) {
    return ShowExceptionReport(error, L"support@example.com", EnglishString);
  };
  services.GetString = EnglishString;
  services.ShowAbout = [](HWND) { throw std::runtime_error("the About box failed"); };
  TFormMain form(::GetModuleHandleW(nullptr), std::move(services));
  std::thread user([&] {
    HWND dialog = WaitForDialog(L"Unknown Exception");
    ASSERT_NE(dialog, nullptr);
    report = ItemText(dialog, TFormException::kReportId);
    ::PostMessageW(::GetDlgItem(dialog, TFormException::kContinue), BM_CLICK, 0, 0);
  });
  ::SendMessageW(form.handle(), WM_COMMAND, miAboutTindrel, 0);
  user.join();
  // The two line breaks in front are the empty line after the system's figures, so this also
  // checks that the exception stands at its place in the report.
  EXPECT_NE(report.find(L"\r\n\r\nstd::runtime_error: the About box failed\r\n"), std::wstring::npos) << report;
  EXPECT_NE(report.find(L"CPU: "), std::wstring::npos);
  EXPECT_NE(report.find(L".exe+0x"), std::wstring::npos) << "stack lines follow";
  EXPECT_TRUE(::IsWindow(form.handle())) << "Continue keeps the program";
}

TEST(AboutBoxTest, ShowsTheVersionCopyrightAndAddressAndClosesWithOk) {
  std::vector<std::wstring> mails;
  std::thread user([&] {
    HWND dialog = WaitForDialog(L"About Tindrel");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ItemText(dialog, TFormAbout::kVersionId), L"Tindrel Version 1.2.3.4");
    EXPECT_EQ(ItemText(dialog, TFormAbout::kCopyrightId), L"Copyright (C) the maker");
    EXPECT_EQ(ItemText(dialog, TFormAbout::kEmailId), L"support@example.com");
    EXPECT_EQ(ItemText(dialog, IDOK), L"&OK");
    RECT client{};
    ::GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, 251);
    EXPECT_EQ(client.bottom, 143);
    const RECT ok = ClientRectOf(dialog, IDOK);
    EXPECT_EQ(ok.left, 160);
    EXPECT_EQ(ok.top, 104);
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(TFormAbout::kEmailId, STN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, TFormAbout::kEmailId)));
    ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);  // Escape
  });
  TFormAbout about(L"support@example.com", EnglishString, {},
                   [&](const std::wstring& address) { mails.push_back(address); });
  // The box was closed with IDCANCEL, yet the result is IDOK: for the caller Escape and the OK
  // button are the same.
  EXPECT_EQ(about.RunModal(nullptr), IDOK);
  user.join();
  EXPECT_EQ(mails, std::vector<std::wstring>{L"support@example.com"});
}

}  // namespace
}  // namespace tindrel::win32
