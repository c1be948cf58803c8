/*
 * Runs the configuration store against real files in a temporary folder and compares both the
 * values read and the exact bytes on disk. Opening a store loads the file or moves an unreadable
 * one aside, writes change the values in memory, and Flush is what puts them on disk. Many tests
 * therefore open a second store, or read the file directly, to see what was really saved. The
 * fakes fix the code page and key names, so results don't depend on the machine.
 */
#include "settings/config_store.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "settings/config_values.h"
#include "temp_folder.h"

namespace tindrel::settings {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// The declaration a store writes when it starts without a usable file. Byte comparisons include
// its CRLF.
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n";

// Children must bring their own two-space indent and CRLF, since the result is compared byte for
// byte with what Flush writes.
std::string File(std::string_view children) {
  return std::string(kDeclaration) + "<Configuration>\r\n" + std::string(children) + "</Configuration>\r\n";
}

class ConfigStoreTest : public testing::TempFolderTest {
 protected:
  fs::path Path() const { return Folder() / "Tindrel.xml"; }

  // Passed to every store, including those that reload a file, because text outside ASCII is
  // written and read through the code page.
  testing::FakeAnsiCodePage1252 ansi_;
  testing::FakeUsKeyboardLayout layout_;
};

// A missing file is not an error: each reader hands back the default it was given. Writing alone
// leaves the disk untouched, and the file appears with Flush.
TEST_F(ConfigStoreTest, AMissingFileReadsEveryDefaultAndIsNotCreatedUntilFlushed) {
  TConfigStore store(Path(), ansi_);
  EXPECT_FALSE(store.ReadOnly());
  EXPECT_EQ(store.ReadString("IncludeExt", "x"), "x");
  EXPECT_TRUE(store.ReadBoolean("AutoStart", true));
  EXPECT_EQ(store.ReadInteger("LanguageId", 1033), 1033);
  EXPECT_EQ(store.ReadDate("LastAdjustTime", kNeverDate), kNeverDate);
  EXPECT_EQ(store.ReadShortCut("HotKey", 0x40C0, layout_), 0x40C0);

  store.WriteDate("LastAdjustTime", sys_days{2024y / 3 / 7});
  EXPECT_FALSE(fs::exists(Path()));
  store.Flush();
  EXPECT_EQ(ReadFile(Path()), File("  <LastAdjustTime>2024-03-07</LastAdjustTime>\r\n"));
}

TEST_F(ConfigStoreTest, EveryKindOfValueSurvivesAFlushAndAReload) {
  {
    // The inner scope ends the first store before the second one opens, so the values below can
    // come from the file alone.
    TConfigStore store(Path(), ansi_);
    store.WriteString("Text", "a&b<c>\"d'e \xC3\x84 \xE6\x96\x87");
    store.WriteString("Empty", "");
    store.WriteBoolean("Yes", true);
    store.WriteBoolean("No", false);
    store.WriteInteger("Negative", -42);
    store.WriteDate("Day", sys_days{2024y / 2 / 29});
    store.WriteShortCut("Key", scShift | scCtrl | 0x74, layout_);
    store.Flush();
  }
  const TConfigStore store(Path(), ansi_);
  EXPECT_EQ(store.ReadString("Text", ""), "a&b<c>\"d'e \xC3\x84 \xE6\x96\x87");
  // An empty element is a stored empty value, not a missing key, so the default must not be used.
  EXPECT_EQ(store.ReadString("Empty", "default"), "");
  EXPECT_TRUE(store.ReadBoolean("Yes", false));
  EXPECT_FALSE(store.ReadBoolean("No", true));
  EXPECT_EQ(store.ReadInteger("Negative", 0), -42);
  EXPECT_EQ(store.ReadDate("Day", kNeverDate), sys_days{2024y / 2 / 29});
  EXPECT_EQ(store.ReadShortCut("Key", 0, layout_), scShift | scCtrl | 0x74);
  // Elements appear in the order they were first written. Ä exists in code page 1252 and becomes
  // the byte reference &#xC4;, while U+6587 does not and is written as the character reference
  // &#x6587;.
  EXPECT_EQ(ReadFile(Path()), File("  <Text>a&amp;b&lt;c&gt;&quot;d&apos;e &#xC4; &#x6587;</Text>\r\n"
                                   "  <Empty/>\r\n"
                                   "  <Yes>TRUE</Yes>\r\n"
                                   "  <No>FALSE</No>\r\n"
                                   "  <Negative>-42</Negative>\r\n"
                                   "  <Day>2024-02-29</Day>\r\n"
                                   "  <Key>Shift+Ctrl+F5</Key>\r\n"));
}

// A write under HOTKEY updates the existing hotKEY element in place instead of adding a second
// one, and the shortcut text takes its standard spelling. A key not found in any case is appended
// at the end.
TEST_F(ConfigStoreTest, KeysMatchInAnyCaseAndKeepTheirNameAndPlace) {
  WriteFile(Path(), File("  <hotKEY>ctrl+alt+f5</hotKEY>\r\n  <Other>1</Other>\r\n"));
  TConfigStore store(Path(), ansi_);
  EXPECT_EQ(store.ReadShortCut("HotKey", 0, layout_), scCtrl | scAlt | 0x74);
  store.WriteShortCut("HOTKEY", scCtrl | scAlt | 0x74, layout_);
  store.WriteString("New", "n");
  EXPECT_EQ(store.Text(), File("  <hotKEY>Ctrl+Alt+F5</hotKEY>\r\n  <Other>1</Other>\r\n  <New>n</New>\r\n"));
}

// A default is for a missing key, not for an unreadable value: the flag gives false although the
// default is true, the number gives -1 instead of 1033, and the shortcut gives 0 instead of
// 0x40C0. The date gives kNeverDate, which is also the default passed here.
TEST_F(ConfigStoreTest, UnreadableValuesFallBackByKind) {
  WriteFile(Path(), File("  <Flag>word</Flag>\r\n  <Number>letters</Number>\r\n  <Day>someday</Day>\r\n"
                         "  <Key>Ctrl+</Key>\r\n"));
  const TConfigStore store(Path(), ansi_);
  EXPECT_FALSE(store.ReadBoolean("Flag", true));
  EXPECT_EQ(store.ReadInteger("Number", 1033), -1);
  EXPECT_EQ(store.ReadDate("Day", kNeverDate), kNeverDate);
  EXPECT_EQ(store.ReadShortCut("Key", 0x40C0, layout_), 0);
}

// Files from other writers: all of them are read and written back byte for
// byte when nothing changes.
struct LayoutCase {
  const char* name;
  std::string file;
};

class ConfigStoreLayoutTest : public ConfigStoreTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ConfigStoreLayoutTest, WritesBackTheSameBytes) {
  WriteFile(Path(), GetParam().file);
  TConfigStore store(Path(), ansi_);
  // A file judged broken would be moved away and replaced by an empty store, so the byte
  // comparison would no longer test the layout.
  ASSERT_FALSE(store.BrokenFileKeptAs());
  // Flush writes even when no value has changed, as the test with foreign layouts shows, so equal
  // bytes mean that parsing and writing lost nothing.
  store.Flush();
  EXPECT_EQ(ReadFile(Path()), GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ConfigStoreLayoutTest,
    ::testing::Values(
        LayoutCase{"Ours", File("  <A>x</A>\r\n  <B/>\r\n")},
        LayoutCase{"Empty", File("")},
        LayoutCase{"UnknownElementsWithAttributesAndChildren",
                   File("  <Plugin enabled=\"yes\" name=\"a&amp;b\"><Part>1</Part><Note/></Plugin>\r\n"
                        "  <Quoted v='say \"hi\"'/>\r\n")},
        LayoutCase{"WhitespaceOnlyValues", File("  <Blank> </Blank>\r\n  <Lines>\r\n</Lines>\r\n")},
        LayoutCase{"ReferencesKeptAsWritten", File("  <D>&#196;&AMP;&#x6587;&nbsp;</D>\r\n")},
        LayoutCase{"Utf8Declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Configuration>\r\n"
                                      "  <A>\xC3\x84</A>\r\n</Configuration>\r\n"},
        LayoutCase{"NoEncoding", "<?xml version=\"1.1\"?>\r\n<Configuration>\r\n</Configuration>\r\n"},
        LayoutCase{"Utf8ByteOrderMarkWithoutEncoding", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<Configuration>\r\n"
                                                       "  <A>j\xC3\xBCrgen</A>\r\n</Configuration>\r\n"},
        LayoutCase{"RootInOtherCase", std::string(kDeclaration) + "<configuration>\r\n</configuration>\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The byte order mark, the encoding name and the values survive. The comment, the standalone
// attribute and the original line breaks do not, <B></B> shrinks to <B/>, and the CDATA section
// becomes escaped text that reads back the same.
TEST_F(ConfigStoreTest, FilesInOtherLayoutsAreWrittenInOurs) {
  WriteFile(Path(),
            "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8' standalone='yes'?>\n<!-- mine -->\n"
            "<Configuration><A>x\xC3\x84</A>\n\n\t<B></B><C><![CDATA[a<b&c]]></C></Configuration>");
  TConfigStore store(Path(), ansi_);
  EXPECT_EQ(store.ReadString("A", ""), "x\xC3\x84");
  EXPECT_EQ(store.ReadString("C", ""), "a<b&c");
  store.Flush();
  EXPECT_EQ(ReadFile(Path()),
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Configuration>\r\n  <A>x\xC3\x84</A>\r\n"
            "  <B/>\r\n"
            "  <C>a&lt;b&amp;c</C>\r\n</Configuration>\r\n");
}

// A save never changes how the file's text reads back.
TEST_F(ConfigStoreTest, AByteOrderMarkedFileStaysUtf8AcrossSaves) {
  WriteFile(Path(), "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<Configuration>\r\n  <A>j\xC3\xBCrgen</A>\r\n"
                    "</Configuration>\r\n");
  // The first round gets B from the default and saves it; the second reads it from the file that
  // save produced. Bytes written in one encoding and read in another would show up there.
  for (int start = 0; start < 2; ++start) {
    TConfigStore store(Path(), ansi_);
    EXPECT_EQ(store.ReadString("A", ""), "j\xC3\xBCrgen") << "start " << start;
    EXPECT_EQ(store.ReadString("B", "j\xC3\xBCrgen"), "j\xC3\xBCrgen") << "start " << start;
    store.WriteString("B", "j\xC3\xBCrgen");
    store.Flush();
  }
}

// The declaration names iso-8859-1, and the unescaped byte E9 is decoded through the ANSI code
// page to é, which is C3 A9 in UTF-8.
TEST_F(ConfigStoreTest, RawCodePageBytesOfAHandEditedFileAreRead) {
  WriteFile(Path(), File("  <A>caf\xE9</A>\r\n"));
  const TConfigStore store(Path(), ansi_);
  EXPECT_EQ(store.ReadString("A", ""), "caf\xC3\xA9");
}

TEST_F(ConfigStoreTest, AReadOnlyFileIsNeverWritten) {
  const std::string original = File("  <AutoStart>TRUE</AutoStart>\r\n");
  WriteFile(Path(), original);
  // The attribute is set before the store opens, and ReadOnly is checked right after.
  MakeReadOnly(Path());
  TConfigStore store(Path(), ansi_);
  EXPECT_TRUE(store.ReadOnly());
  store.WriteBoolean("AutoStart", false);
  store.WriteString("New", "x");
  store.Flush();
  EXPECT_EQ(ReadFile(Path()), original);
  // Writes to a read-only store are dropped in memory too, so the value from the file is still
  // returned, not the false written above.
  EXPECT_TRUE(store.ReadBoolean("AutoStart", false));
}

struct BrokenCase {
  const char* name;
  std::string bytes;
};

class ConfigStoreBrokenTest : public ConfigStoreTest, public ::testing::WithParamInterface<BrokenCase> {};

// A file that can't be parsed is moved, not copied: its bytes turn up under the new name and the
// old path is free. The store then behaves as if there had been no file, and a later Flush must
// leave the kept copy alone.
TEST_P(ConfigStoreBrokenTest, IsKeptAsideAndTheStoreStartsEmpty) {
  WriteFile(Path(), GetParam().bytes);
  TConfigStore store(Path(), ansi_);
  const fs::path kept = Folder() / "Tindrel.broken.xml";
  ASSERT_EQ(store.BrokenFileKeptAs(), kept);
  EXPECT_EQ(ReadFile(kept), GetParam().bytes);
  EXPECT_FALSE(fs::exists(Path()));
  EXPECT_FALSE(store.HasKey("AutoStart"));

  store.WriteBoolean("AutoStart", true);
  store.Flush();
  EXPECT_EQ(ReadFile(Path()), File("  <AutoStart>TRUE</AutoStart>\r\n"));
  EXPECT_EQ(ReadFile(kept), GetParam().bytes);
}

// The declaration and the root tag with their line ends take 62 bytes, so cutting at 70 ends the
// file inside the first child's opening tag, after "<AutoS". A file of blanks counts as broken,
// unlike one of zero bytes.
INSTANTIATE_TEST_SUITE_P(
    Files, ConfigStoreBrokenTest,
    ::testing::Values(BrokenCase{"Truncated", File("  <AutoStart>FALSE</AutoStart>\r\n").substr(0, 70)},
                      BrokenCase{"NotXml", "AutoStart=0\r\n"},
                      BrokenCase{"MismatchedTags", File("  <A>x</B>\r\n")},
                      BrokenCase{"OtherRoot", std::string(kDeclaration) + "<Settings>\r\n</Settings>\r\n"},
                      BrokenCase{"TwoRoots", File("") + "<Configuration/>\r\n"},
                      BrokenCase{"WhitespaceOnly", " \r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Opening the store is enough to move a broken file aside; no Flush is needed. When the plain name
// is taken, a number starting at 2 goes before the extension, so earlier copies are never
// overwritten here.
TEST_F(ConfigStoreTest, ASecondBrokenFileDoesNotReplaceTheFirst) {
  WriteFile(Path(), "first");
  { const TConfigStore store(Path(), ansi_); }
  WriteFile(Path(), "second");
  const TConfigStore store(Path(), ansi_);
  EXPECT_EQ(store.BrokenFileKeptAs(), Folder() / "Tindrel.broken.2.xml");
  EXPECT_EQ(ReadFile(Folder() / "Tindrel.broken.xml"), "first");
  EXPECT_EQ(ReadFile(Folder() / "Tindrel.broken.2.xml"), "second");
}

// A file of zero bytes holds nothing worth keeping, so no broken copy is made.
TEST_F(ConfigStoreTest, AnEmptyFileCountsAsNoFile) {
  WriteFile(Path(), "");
  const TConfigStore store(Path(), ansi_);
  EXPECT_FALSE(store.BrokenFileKeptAs());
  EXPECT_FALSE(store.ReadOnly());
}

// The second value is much shorter than the first, so any leftover tail of the old content would
// break the comparison. The .tmp name must be gone after a successful save.
TEST_F(ConfigStoreTest, FlushCreatesTheFolderAndReplacesTheWholeFile) {
  const fs::path nested = Folder() / "new" / "Tindrel.xml";
  {
    TConfigStore store(nested, ansi_);
    store.WriteString("A", "a long value that the next file will not have");
    store.Flush();
  }
  TConfigStore store(nested, ansi_);
  store.WriteString("A", "");
  store.Flush();
  EXPECT_EQ(ReadFile(nested), File("  <A/>\r\n"));
  EXPECT_FALSE(fs::exists(Folder() / "new" / "Tindrel.xml.tmp"));
}

TEST_F(ConfigStoreTest, AFailedFlushIsSwallowedAndTheValuesStayInMemory) {
  // An ordinary file stands where the parent folder would have to be, so the folder can't be
  // created and the save must fail.
  WriteFile(Folder() / "not-a-folder", "x");
  TConfigStore store(Folder() / "not-a-folder" / "Tindrel.xml", ansi_);
  store.WriteString("A", "kept");
  EXPECT_NO_THROW(store.Flush());
  EXPECT_EQ(store.ReadString("A", ""), "kept");
}

// Destroying a store does not save it: a change without a Flush is lost.
TEST_F(ConfigStoreTest, NothingIsWrittenWithoutAFlush) {
  const std::string original = File("  <A>1</A>\r\n");
  WriteFile(Path(), original);
  {
    TConfigStore store(Path(), ansi_);
    store.WriteString("A", "2");
  }
  EXPECT_EQ(ReadFile(Path()), original);
}

}  // namespace
}  // namespace tindrel::settings
