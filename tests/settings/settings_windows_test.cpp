// The settings core on the real Windows adapters.
#include <windows.h>

#include <cctype>

#include <gtest/gtest.h>

#include "settings/settings.h"
#include "temp_folder.h"
#include "win32/ansi_code_page.h"
#include "win32/keyboard_layout.h"
#include "win32/system_info.h"

namespace tindrel::settings {
namespace {

// The name of the default key depends on the active layout, so the expected text holds only under
// U.S. English. The low word of the layout handle is the language identifier, and 0x0409 is that
// of U.S. English.
TEST(SettingsOnWindowsTest, DefaultHotKeyRoundTripsUnderAUsLayout) {
  if (LOWORD(reinterpret_cast<UINT_PTR>(GetKeyboardLayout(0))) != 0x0409) GTEST_SKIP() << "not a U.S. layout";
  const win32::TWin32KeyboardLayout layout;
  EXPECT_EQ(ShortCutToText(kDefaultHotKey, layout), "Ctrl+`");
  EXPECT_EQ(TextToShortCut("Ctrl+`", layout), scCtrl | VK_OEM_3);
  EXPECT_EQ(TextToShortCut("ctrl+alt+f5", layout), scCtrl | scAlt | VK_F5);
}

// The drive letter is taken from the system folder and lowered to match the list: "C:\\Windows"
// gives "c", and "c:\\" must not occur.
TEST(SettingsOnWindowsTest, DefaultIncludeFoldersLeaveOutTheSystemDrive) {
  const win32::TWin32SystemInfo system;
  const std::string drives = GetDrives(system);
  const std::string system_root(1, static_cast<char>(std::tolower(static_cast<unsigned char>(system.SystemFolder()[0]))));
  EXPECT_EQ(drives.find(system_root + ":\\"), std::string::npos) << drives;
  for (const char c : drives) EXPECT_FALSE(c >= 'A' && c <= 'Z') << drives;
}

class SettingsFileOnWindowsTest : public testing::TempFolderTest {};

// The sample mixes Chinese, an accented letter, an emoji that takes two UTF-16 units, and the
// markup characters & and <. Whatever the system code page lacks must still come back unchanged.
TEST_F(SettingsFileOnWindowsTest, AnyTextSurvivesTheSystemCodePage) {
  const win32::TWin32AnsiCodePage ansi;
  const std::string folders = "d:\\\xE6\x96\x87\xE4\xBB\xB6\xE5\xA4\xB9,e:\\caf\xC3\xA9,f:\\\xF0\x9F\x98\x80 & <x>";
  {
    TConfigStore store(Folder() / "Tindrel.xml", ansi);
    store.WriteString("IncludeDir", folders);
    store.Flush();
  }
  const std::string file = ReadFile(Folder() / "Tindrel.xml");
  for (const char c : file) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "the file is pure ASCII";
  EXPECT_EQ(TConfigStore(Folder() / "Tindrel.xml", ansi).ReadString("IncludeDir", ""), folders);
}

// Run with LC_ALL=zh_CN.UTF-8 too, where Wine's ANSI code page is 936.
TEST_F(SettingsFileOnWindowsTest, ChineseFolderNamesAreWrittenAsGbkBytesUnderCodePage936) {
  // The expected bytes exist only under this code page, so other systems skip the test.
  if (GetACP() != 936) GTEST_SKIP() << "ANSI code page " << GetACP();
  const win32::TWin32AnsiCodePage ansi;
  TConfigStore store(Folder() / "Tindrel.xml", ansi);
  // The last folder name is the GBK byte pair 81 40. The first byte becomes &#x81;, but 0x40 is
  // the ASCII character @ and is written as it stands, so one character ends up half reference and
  // half plain text.
  store.WriteString("IncludeDir", "d:\\\xE4\xB8\xAD\xE6\x96\x87,e:\\\xE4\xB8\x82");
  EXPECT_NE(store.Text().find("<IncludeDir>d:\\&#xD6;&#xD0;&#xCE;&#xC4;,e:\\&#x81;@</IncludeDir>"),
            std::string::npos)
      << store.Text();
}

}  // namespace
}  // namespace tindrel::settings
