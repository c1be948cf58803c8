/*
 * Runs the settings through a full cycle on a real file in a temporary folder: LoadConfig reads
 * them from a TConfigStore, SaveConfig writes them back, and the bytes on disk are compared. Code
 * page, keyboard layout and drives are fakes, so the expected bytes are the same on every machine.
 * Loading fills in a default for each missing key, and saving changes values in place and appends
 * the missing keys in a fixed order. The drive list behind the default IncludeDir has a table of
 * its own.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "temp_folder.h"

namespace tindrel::settings {
namespace {

namespace fs = std::filesystem;

// The name becomes the suffix of the generated test, so it must be unique and made of letters,
// digits or underscores.
struct DrivesCase {
  const char* name;
  std::string system_folder;
  std::vector<std::string> roots;
  std::set<std::string> fixed;
  std::string drives;
};

class GetDrivesTest : public ::testing::TestWithParam<DrivesCase> {};

// GetDrives sees the machine only through the system object, so filling in these three fields
// describes a whole machine.
TEST_P(GetDrivesTest, ListsTheFixedDrivesButTheSystemOne) {
  testing::FakeSystemInfo system;
  system.system_folder = GetParam().system_folder;
  system.roots = GetParam().roots;
  system.fixed = GetParam().fixed;
  EXPECT_EQ(GetDrives(system), GetParam().drives);
}

// In the first case E: is a root but not a fixed drive and C: holds the system folder, which
// leaves "d:\\,f:\\" in lower case. An unknown system folder gives an empty list, not all the
// fixed drives.
INSTANTIATE_TEST_SUITE_P(
    Machines, GetDrivesTest,
    ::testing::Values(
        DrivesCase{"CdRomBetweenFixedDrives", "C:\\Windows\\system32", {"C:\\", "D:\\", "E:\\", "F:\\"},
                   {"C:\\", "D:\\", "F:\\"}, "d:\\,f:\\"},
        DrivesCase{"OnlyTheSystemDrive", "C:\\Windows\\system32", {"A:\\", "C:\\"}, {"C:\\"}, ""},
        DrivesCase{"SystemFolderInOtherCase", "d:\\WINNT\\System32", {"C:\\", "D:\\"}, {"C:\\", "D:\\"}, "c:\\"},
        DrivesCase{"UnknownSystemFolder", "", {"C:\\", "D:\\"}, {"C:\\", "D:\\"}, ""},
        DrivesCase{"NoDrives", "C:\\Windows\\system32", {}, {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The code page here is 936, so Chinese text is stored as GBK bytes. Tests that need another code
// page make their own and pass it to the store.
class SettingsTest : public testing::TempFolderTest {
 protected:
  // The folder is new for each test, so this file does not exist until a test writes it.
  fs::path Path() const { return Folder() / "Tindrel.xml"; }

  testing::FakeAnsiCodePage936 ansi_;
  testing::FakeUsKeyboardLayout layout_;
  testing::FakeSystemInfo system_;
};

// No file is written first, so each value is a default. LanguageId follows the language of the
// system, and IncludeDir comes from the drives of the fake system.
TEST_F(SettingsTest, ANewInstallationTakesEveryDefault) {
  system_.language = 2052;
  const TConfigStore store(Path(), ansi_);
  const TSettings s = LoadConfig(store, system_, layout_);
  EXPECT_EQ(s.IncludeExt, ".txt,.doc,.xls,.ppt,.mdb,.pdf,.chm,.sln,.axx,.bdsgroup");
  EXPECT_EQ(s.IncludeDir, "d:\\,f:\\");
  EXPECT_EQ(s.HotKey, scCtrl | 0xC0);
  EXPECT_TRUE(s.AutoStart);
  EXPECT_TRUE(s.SendTo);
  EXPECT_TRUE(s.ShowTrayIcon);
  EXPECT_TRUE(s.CheckForUpdate);
  EXPECT_EQ(s.SearchEngine, "Google");
  EXPECT_EQ(s.LanguageId, 2052);
  EXPECT_FALSE(s.Cached);
  EXPECT_TRUE(s.AutoIndexWindowsAddressBook);
  EXPECT_FALSE(s.AutoIndexOutlookContacts);
  EXPECT_TRUE(s.AutoIndexAllPrograms);
  EXPECT_TRUE(s.AutoIndexDesktop);
  EXPECT_TRUE(s.AutoIndexAdministrativeTools);
  EXPECT_TRUE(s.AutoIndexFavorites);
  EXPECT_EQ(s.Hosts.GoogleHost, "www.google.com");
  EXPECT_EQ(s.Hosts.GoogleChinaHost, "www.google.com.hk");
  EXPECT_EQ(s.Hosts.BaiduHost, "www.baidu.com");
  // These hosts have no built-in address; an empty text is what a new installation gets.
  for (const std::string* off : {&s.Hosts.TranslatorHost, &s.Hosts.DictionaryHost, &s.Hosts.WeatherHost,
                                 &s.Hosts.IpHost, &s.Hosts.UpdateHost, &s.Hosts.HelpHost, &s.Hosts.SupportEmail}) {
    EXPECT_EQ(*off, "");
  }
}

// The date is flushed before the settings are loaded and saved, which puts LastAdjustTime first;
// the sixteen settings then follow in save order. The service hosts are not among them, so
// SaveConfig adds no element for a host.
TEST_F(SettingsTest, TheFirstSaveAppendsTheSixteenSettingsInOrderAfterLastAdjustTime) {
  TConfigStore store(Path(), ansi_);
  store.WriteDate(kLastAdjustTimeKey, std::chrono::sys_days{std::chrono::year{2024} / 3 / 7});
  store.Flush();
  SaveConfig(LoadConfig(store, system_, layout_), store, layout_);
  EXPECT_EQ(ReadFile(Path()),
            "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n"
            "<Configuration>\r\n"
            "  <LastAdjustTime>2024-03-07</LastAdjustTime>\r\n"
            "  <IncludeExt>.txt,.doc,.xls,.ppt,.mdb,.pdf,.chm,.sln,.axx,.bdsgroup</IncludeExt>\r\n"
            "  <IncludeDir>d:\\,f:\\</IncludeDir>\r\n"
            "  <HotKey>Ctrl+`</HotKey>\r\n"
            "  <AutoStart>TRUE</AutoStart>\r\n"
            "  <SendTo>TRUE</SendTo>\r\n"
            "  <ShowTrayIcon>TRUE</ShowTrayIcon>\r\n"
            "  <CheckForUpdate>TRUE</CheckForUpdate>\r\n"
            "  <SearchEngine>Google</SearchEngine>\r\n"
            "  <LanguageId>1033</LanguageId>\r\n"
            "  <Cached>FALSE</Cached>\r\n"
            "  <AutoIndexWindowsAddressBook>TRUE</AutoIndexWindowsAddressBook>\r\n"
            "  <AutoIndexOutlookContacts>FALSE</AutoIndexOutlookContacts>\r\n"
            "  <AutoIndexAllPrograms>TRUE</AutoIndexAllPrograms>\r\n"
            "  <AutoIndexDesktop>TRUE</AutoIndexDesktop>\r\n"
            "  <AutoIndexAdministrativeTools>TRUE</AutoIndexAdministrativeTools>\r\n"
            "  <AutoIndexFavorites>TRUE</AutoIndexFavorites>\r\n"
            "</Configuration>\r\n");
}

// Chinese folder names, "&" and "<" in values, keys in odd letter case, an
// element of someone else's and missing keys: read, save, compare bytes.
TEST_F(SettingsTest, AUserFileIsReadAndSavedByteForByte) {
  // Each numeric reference in INCLUDEDIR is one byte of code page 936, not one character:
  // &#xCE;&#xD2; is the byte pair CE D2, a single Chinese character, which LoadConfig returns as
  // the UTF-8 bytes E6 88 91.
  WriteFile(Path(),
            "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n"
            "<Configuration>\r\n"
            "  <includeext>.txt,.a&amp;b,.c&lt;d</includeext>\r\n"
            "  <INCLUDEDIR>d:\\&#xCE;&#xD2;&#xB5;&#xC4;&#xCE;&#xC4;&#xB5;&#xB5;,e:\\&#xD7;&#xCA;&#xC1;&#xCF;</INCLUDEDIR>\r\n"
            "  <hotkey>ctrl+alt+f5</hotkey>\r\n"
            "  <autoStart>yes</autoStart>\r\n"
            "  <MyOwnNote>keep &amp; me</MyOwnNote>\r\n"
            "  <SendTo>0</SendTo>\r\n"
            "  <languageid>abc</languageid>\r\n"
            "  <WeatherHost>weather.example</WeatherHost>\r\n"
            "</Configuration>\r\n");
  TConfigStore store(Path(), ansi_);
  TSettings s = LoadConfig(store, system_, layout_);
  EXPECT_EQ(s.IncludeExt, ".txt,.a&b,.c<d");
  EXPECT_EQ(s.IncludeDir, "d:\\\xE6\x88\x91\xE7\x9A\x84\xE6\x96\x87\xE6\xA1\xA3,e:\\\xE8\xB5\x84\xE6\x96\x99");
  EXPECT_EQ(s.HotKey, scCtrl | scAlt | 0x74);
  EXPECT_TRUE(s.AutoStart);
  // The default is true, so false shows that "0" was really read from the file.
  EXPECT_FALSE(s.SendTo);
  // A number that cannot be read gives -1 instead of the system language, which applies only when
  // the key is missing.
  EXPECT_EQ(s.LanguageId, -1);
  EXPECT_EQ(s.Hosts.WeatherHost, "weather.example");

  SaveConfig(s, store, layout_);
  // Existing elements keep their place and the letter case of their keys, while their values are
  // written in normal form: "ctrl+alt+f5" becomes "Ctrl+Alt+F5" and "0" becomes FALSE. Missing
  // settings are appended behind WeatherHost, and MyOwnNote, which is no setting, stays untouched.
  const std::string saved =
      "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n"
      "<Configuration>\r\n"
      "  <includeext>.txt,.a&amp;b,.c&lt;d</includeext>\r\n"
      "  <INCLUDEDIR>d:\\&#xCE;&#xD2;&#xB5;&#xC4;&#xCE;&#xC4;&#xB5;&#xB5;,e:\\&#xD7;&#xCA;&#xC1;&#xCF;</INCLUDEDIR>\r\n"
      "  <hotkey>Ctrl+Alt+F5</hotkey>\r\n"
      "  <autoStart>TRUE</autoStart>\r\n"
      "  <MyOwnNote>keep &amp; me</MyOwnNote>\r\n"
      "  <SendTo>FALSE</SendTo>\r\n"
      "  <languageid>-1</languageid>\r\n"
      "  <WeatherHost>weather.example</WeatherHost>\r\n"
      "  <ShowTrayIcon>TRUE</ShowTrayIcon>\r\n"
      "  <CheckForUpdate>TRUE</CheckForUpdate>\r\n"
      "  <SearchEngine>Google</SearchEngine>\r\n"
      "  <Cached>FALSE</Cached>\r\n"
      "  <AutoIndexWindowsAddressBook>TRUE</AutoIndexWindowsAddressBook>\r\n"
      "  <AutoIndexOutlookContacts>FALSE</AutoIndexOutlookContacts>\r\n"
      "  <AutoIndexAllPrograms>TRUE</AutoIndexAllPrograms>\r\n"
      "  <AutoIndexDesktop>TRUE</AutoIndexDesktop>\r\n"
      "  <AutoIndexAdministrativeTools>TRUE</AutoIndexAdministrativeTools>\r\n"
      "  <AutoIndexFavorites>TRUE</AutoIndexFavorites>\r\n"
      "</Configuration>\r\n";
  EXPECT_EQ(ReadFile(Path()), saved);

  // Read back, the same settings; saved again, the same bytes.
  TConfigStore again(Path(), ansi_);
  // This store was built from the saved file, so the comparison covers what reached the disk and
  // not what the first store held in memory.
  const TSettings reread = LoadConfig(again, system_, layout_);
  EXPECT_EQ(reread.IncludeDir, s.IncludeDir);
  EXPECT_EQ(reread.IncludeExt, s.IncludeExt);
  SaveConfig(reread, again, layout_);
  EXPECT_EQ(ReadFile(Path()), saved);
}

// Code page 1252 has no Chinese characters, so each is written as a reference to its code point
// with four hex digits, such as &#x6587;. The accented e does exist there and is written as its
// byte, &#xE9;. The reader has to tell both forms apart to get the same text back.
TEST_F(SettingsTest, ChineseFolderNamesSurviveAWesternCodePage) {
  const testing::FakeAnsiCodePage1252 western;
  TSettings s = LoadConfig(TConfigStore(Path(), western), system_, layout_);
  s.IncludeDir = "d:\\\xE6\x96\x87\xE4\xBB\xB6\xE5\xA4\xB9,e:\\caf\xC3\xA9";
  {
    // This store ends with the block, and the checks below go to the file and to a new store.
    TConfigStore store(Path(), western);
    SaveConfig(s, store, layout_);
  }
  EXPECT_NE(ReadFile(Path()).find("<IncludeDir>d:\\&#x6587;&#x4EF6;&#x5939;,e:\\caf&#xE9;</IncludeDir>"),
            std::string::npos);
  EXPECT_EQ(LoadConfig(TConfigStore(Path(), western), system_, layout_).IncludeDir, s.IncludeDir);
}

// An empty element counts as a value: the user chose no folders. Only a missing IncludeDir falls
// back to the drive list.
TEST_F(SettingsTest, ThePresentIncludeDirWinsOverTheDrives) {
  WriteFile(Path(), "<?xml version=\"1.0\"?><Configuration><IncludeDir/></Configuration>");
  EXPECT_EQ(LoadConfig(TConfigStore(Path(), ansi_), system_, layout_).IncludeDir, "");
}

}  // namespace
}  // namespace tindrel::settings
