// Starts the real tindrel.exe under Wine, finds its main window, closes it and
// expects a clean exit; checks the resources the program carries.
#include "win32/config_form.h"
#include "win32/handles.h"
#include "win32_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tindrel::win32 {
namespace {

std::wstring ProgramPath() {
  const std::string path = testing::EnvironmentValue("TINDREL_EXE");
  return testing::ToWindowsPath(path);
}

HWND FindMainWindowOf(DWORD process_id) { return testing::FindWindowOfProcess(process_id, L"TFormMain"); }

// The program started in a folder of its own, with the configuration dialog
// of a first start open.
class TFirstStart {
 public:
  explicit TFirstStart(const std::filesystem::path& folder) {
    const std::wstring exe = (folder / L"tindrel.exe").wstring();
    std::wstring command_line = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(exe.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                          &startup, &info)) {
      ADD_FAILURE() << "CreateProcessW failed with " << ::GetLastError();
      return;
    }
    process_.reset(info.hProcess);
    UniqueKernelHandle thread(info.hThread);
    id_ = info.dwProcessId;
    EXPECT_TRUE(testing::PumpMessagesUntil([&] { return (window_ = FindMainWindowOf(id_)) != nullptr; }));
    // Found once shown: the dialog window exists before its controls hold
    // their values.
    EXPECT_TRUE(testing::PumpMessagesUntil([&] {
      HWND dialog = ::FindWindowW(L"#32770", L"Config");
      DWORD owner_process = 0;
      if (dialog) ::GetWindowThreadProcessId(dialog, &owner_process);
      if (!dialog || owner_process != id_ || !::IsWindowVisible(dialog)) return false;
      dialog_ = dialog;
      return true;
    })) << "a first start shows the configuration dialog";
  }
  TFirstStart(const TFirstStart&) = delete;
  TFirstStart& operator=(const TFirstStart&) = delete;
  // A test that failed halfway leaves no program behind.
  ~TFirstStart() {
    if (process_ && ::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) ::TerminateProcess(process_.get(), 1);
  }

  HWND dialog() const { return dialog_; }

  // Closes the program and expects a clean end.
  void Close() {
    ASSERT_TRUE(window_);
    ASSERT_TRUE(::PostMessageW(window_, WM_CLOSE, 0, 0));
    ASSERT_EQ(::WaitForSingleObject(process_.get(), 15000), WAIT_OBJECT_0) << "the program did not end";
    DWORD exit_code = 1;
    ASSERT_TRUE(::GetExitCodeProcess(process_.get(), &exit_code));
    EXPECT_EQ(exit_code, 0u);
  }

 private:
  UniqueKernelHandle process_;
  DWORD id_ = 0;
  HWND window_ = nullptr;
  HWND dialog_ = nullptr;
};

// A folder of the temporary folder holding a copy of the program.
std::filesystem::path ProgramCopy(const std::string& name) {
  wchar_t temp[MAX_PATH]{};
  EXPECT_GT(::GetTempPathW(MAX_PATH, temp), 0u);
  const std::filesystem::path folder =
      std::filesystem::path(temp) / (name + "-" + std::to_string(::GetCurrentProcessId()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(ProgramPath(), folder / L"tindrel.exe");
  return folder;
}

// A first start: no settings file beside the program, so the configuration
// dialog opens (owned by the main window); closing the program ends it too.
TEST(ProgramSmokeTest, StartsShowsItsWindowAndEndsWithZeroOnClose) {
  ASSERT_FALSE(ProgramPath().empty()) << "TINDREL_EXE is not set";
  const std::filesystem::path folder = ProgramCopy("tindrel-smoke");
  {
    TFirstStart start(folder);
    start.Close();
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Cancel leaves the first start unfinished, so the dialog comes back; OK
// indexes what it names, and only then is the index marked as built.
TEST(ProgramSmokeTest, AFirstStartCancelledAsksAgainAndConfirmedBuildsTheFirstIndex) {
  ASSERT_FALSE(ProgramPath().empty()) << "TINDREL_EXE is not set";
  const std::filesystem::path folder = ProgramCopy("tindrel-first");
  std::filesystem::create_directories(folder / L"docs");
  std::ofstream(folder / L"docs" / L"quarterly report.txt") << "q";
  const std::filesystem::path settings = folder / L"Tindrel.xml";

  {
    TFirstStart first(folder);
    ASSERT_TRUE(first.dialog());
    ASSERT_TRUE(::PostMessageW(first.dialog(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0));
    EXPECT_TRUE(testing::PumpMessagesUntil([&] { return !::IsWindow(first.dialog()); }));
    first.Close();
  }
  EXPECT_EQ(ReadText(settings).find("<Cached>TRUE</Cached>"), std::string::npos) << ReadText(settings);

  {
    TFirstStart second(folder);
    HWND dialog = second.dialog();
    ASSERT_TRUE(dialog) << "the dialog comes back after a cancelled first start";
    // Only the test's folder: no drives, no special folders, no contacts.
    for (int box = TFormConfig::kAutoIndexId; box <= TFormConfig::kFavoritesId; ++box) {
      ::SendMessageW(::GetDlgItem(dialog, box), BM_SETCHECK, BST_UNCHECKED, 0);
    }
    ASSERT_TRUE(::SetDlgItemTextW(dialog, TFormConfig::kIncludeDirId, (folder / L"docs").c_str()));
    ASSERT_TRUE(::SetDlgItemTextW(dialog, TFormConfig::kIncludeExtId, L".txt"));
    ASSERT_TRUE(::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0));
    // The first index runs the contact syncs and the special folders too; on
    // a loaded machine that can take a while, and the wait ends as soon as
    // the mark is written.
    EXPECT_TRUE(testing::PumpMessagesUntil(
        [&] { return ReadText(settings).find("<Cached>TRUE</Cached>") != std::string::npos; },
        std::chrono::seconds(120)))
        << "the first index is built and marked: " << ReadText(settings);
    second.Close();
  }
  const std::string saved = ReadText(settings);
  EXPECT_NE(saved.find("<Cached>TRUE</Cached>"), std::string::npos) << saved;
  EXPECT_NE(saved.find("docs"), std::string::npos) << "the folder chosen is kept: " << saved;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

TEST(ProgramSmokeTest, CarriesItsIconsBackgroundAndVersion) {
  const std::wstring exe = ProgramPath();
  UniqueModule module(::LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  ASSERT_TRUE(module) << "cannot load " << ::GetLastError();

  EXPECT_NE(::FindResourceW(module.get(), L"MAINICON", MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */), nullptr);
  for (const wchar_t* name : {L"IconDir", L"IconUrl", L"IconEmail", L"IconCommand", L"IconGoogle", L"IconArrow",
                              L"IconContact", L"IconOutlook", L"Bg"}) {
    EXPECT_NE(::FindResourceW(module.get(), name, MAKEINTRESOURCEW(10) /* RT_RCDATA */), nullptr) << name;
  }

  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(exe.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::string block(size, '\0');
  ASSERT_TRUE(::GetFileVersionInfoW(exe.c_str(), 0, size, block.data()));
  struct Translation {
    WORD language;
    WORD code_page;
  }* translation = nullptr;
  UINT length = 0;
  ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                               &length));
  EXPECT_EQ(translation->language, 0x0409);
  EXPECT_EQ(translation->code_page, 1252);
  wchar_t* version = nullptr;
  ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\StringFileInfo\\040904E4\\ProductVersion",
                               reinterpret_cast<void**>(&version), &length));
  const std::wstring text(version);
  EXPECT_EQ(std::count(text.begin(), text.end(), L'.'), 3) << "ProductVersion is not in dotted form";
}

}  // namespace
}  // namespace tindrel::win32
