/*
 * Checks three steps on the way from a path to an index entry: GetFileData takes a path apart,
 * BuildFullName appends spelling codes to a name, and ToPlainPath reduces a full path to one form
 * or refuses it. Tables of cases drive the tests, with fakes for the shortcut reader and mostly
 * for the speller, so no real shortcut files or database are needed.
 */
#include "index/file_entry.h"
#include "index/full_name.h"
#include "index/path_parts.h"

#include "fakes.h"

#include <gtest/gtest.h>

namespace tindrel::index {
namespace {

// The path goes in; the other strings are the expected fields of the entry. The name becomes the
// test's suffix, so it must be unique and use only letters, digits and underscores.
struct EntryCase {
  const char* name;
  std::string path;
  std::string file_name;
  std::string file_path;
  std::string file_ext;
};

class GetFileDataTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(GetFileDataTest, BuildsNamePathAndExtension) {
  testing::FakeShortcutReader shortcuts;
  // Only these three paths have a target. Gone.lnk is left out on purpose: its entry still gets
  // the separator, followed by nothing.
  shortcuts.targets["C:\\Menu\\Notepad.lnk"] = "C:\\Windows\\notepad.exe";
  shortcuts.targets["C:\\Menu\\记事本.LNK"] = "C:\\Windows\\notepad.exe";
  shortcuts.targets["C:\\Fav\\Site.url"] = "https://example.org/a?b=c";
  const auto& c = GetParam();
  const TFileData entry = GetFileData(c.path, shortcuts);
  EXPECT_EQ(entry.FileName, c.file_name);
  EXPECT_EQ(entry.FilePath, c.file_path);
  EXPECT_EQ(entry.FileExt, c.file_ext);
  // A fresh entry has neutral values: the caller sets the type afterwards, as AddPath in the store
  // fixture does, and the full name stays empty because no speller is passed in here.
  EXPECT_EQ(entry.FileType, ftInner);
  EXPECT_EQ(entry.VisitCount, 0);
  EXPECT_EQ(entry.FullName, "");
}

// The name starts after the last backslash or drive colon, once a trailing backslash is gone, so
// "d:\" leaves the path "d:" and an empty name. A .lnk adds just the file name of its target,
// while a .url adds the whole address.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetFileDataTest,
    ::testing::Values(
        EntryCase{"folder_with_trailing_backslash", "d:\\music\\", "music", "d:\\music", ""},
        EntryCase{"drive_root", "d:\\", "", "d:", ""},
        EntryCase{"extension_as_spelled", "D:\\Docs\\Plan.DOC", "Plan.DOC", "D:\\Docs\\Plan.DOC", ".DOC"},
        EntryCase{"no_extension", "D:\\Docs\\README", "README", "D:\\Docs\\README", ""},
        EntryCase{"dot_in_folder_only", "D:\\v1.2\\README", "README", "D:\\v1.2\\README", ""},
        EntryCase{"last_dot_counts", "D:\\a.tar.gz", "a.tar.gz", "D:\\a.tar.gz", ".gz"},
        EntryCase{"name_after_drive_colon", "c:file.txt", "file.txt", "c:file.txt", ".txt"},
        EntryCase{"quote_kept", "D:\\O'Brien.txt", "O'Brien.txt", "D:\\O'Brien.txt", ".txt"},
        EntryCase{"shortcut_names_its_target_file", "C:\\Menu\\Notepad.lnk", "Notepad.lnk - notepad.exe",
                  "C:\\Menu\\Notepad.lnk", ".lnk"},
        EntryCase{"shortcut_extension_in_capitals", "C:\\Menu\\记事本.LNK", "记事本.LNK - notepad.exe",
                  "C:\\Menu\\记事本.LNK", ".LNK"},
        EntryCase{"internet_shortcut_names_the_address", "C:\\Fav\\Site.url", "Site.url - https://example.org/a?b=c",
                  "C:\\Fav\\Site.url", ".url"},
        EntryCase{"broken_shortcut_has_an_empty_target_part", "C:\\Menu\\Gone.lnk", "Gone.lnk - ",
                  "C:\\Menu\\Gone.lnk", ".lnk"}),
    [](const auto& info) { return std::string(info.param.name); });

// The codes follow the complete name, so for a mixed name they come after the extension and
// target, not beside the Chinese characters. Names without codes stay as they are, with no
// trailing blank.
TEST(FullNameTest, AppendsFullSpellingThenInitials) {
  const struct {
    std::string name;
    std::string full_name;
  } cases[] = {
      {"Notepad.exe", "Notepad.exe"},
      {"记事本", "记事本 jishiben jsb"},
      {"my记事本.lnk - notepad.exe", "my记事本.lnk - notepad.exe jishiben jsb"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(BuildFullName(c.name, testing::FakeSpell), c.full_name) << c.name;
  // An empty coder is allowed and leaves the name alone.
  EXPECT_EQ(BuildFullName("记事本", {}), "记事本");
}

TEST(FullNameTest, ThePinyinCoderSpellsChineseNames) {
  EXPECT_EQ(BuildFullName("记事本.lnk - notepad.exe", PinyinSpellCoder()), "记事本.lnk - notepad.exe jishiben jsb");
  EXPECT_EQ(BuildFullName("Notepad", PinyinSpellCoder()), "Notepad");
}

// The blank belongs to each code that is added: with an empty full spelling the result is "a x",
// not "a" and "x" with two blanks between them.
TEST(FullNameTest, AddsOnlyTheCodesThatAreNotEmpty) {
  const SpellCoder initials_only = [](std::string_view) { return TSpellCodes{"", "x"}; };
  EXPECT_EQ(BuildFullName("a", initials_only), "a x");
}

// A plain value of nullopt means that the path must be refused, which differs from an empty path.
struct PlainPathCase {
  const char* name;
  std::string full_path;
  std::optional<std::string> plain;
};

class ToPlainPathTest : public ::testing::TestWithParam<PlainPathCase> {};

TEST_P(ToPlainPathTest, OneFileHasOnePathAndDevicesNone) {
  EXPECT_EQ(ToPlainPath(GetParam().full_path), GetParam().plain);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToPlainPathTest,
    ::testing::Values(
        PlainPathCase{"plain", "C:\\Docs\\a.txt", "C:\\Docs\\a.txt"},
        PlainPathCase{"long_path_prefix", "\\\\?\\C:\\Docs\\a.txt", "C:\\Docs\\a.txt"},
        PlainPathCase{"device_namespace_drive_path", "\\\\.\\c:\\Docs", "c:\\Docs"},
        PlainPathCase{"long_unc", "\\\\?\\UNC\\server\\share\\x", "\\\\server\\share\\x"},
        PlainPathCase{"unc", "\\\\server\\share", "\\\\server\\share"},
        PlainPathCase{"drive_root", "\\\\?\\D:\\", "D:\\"},
        PlainPathCase{"volume_device", "\\\\.\\C:", std::nullopt},
        PlainPathCase{"volume_guid", "\\\\?\\Volume{12345678-1234-1234-1234-123456789abc}\\x", std::nullopt},
        PlainPathCase{"nul_as_made_full", "\\\\.\\NUL", std::nullopt},
        PlainPathCase{"con_in_a_folder", "C:\\con", std::nullopt},
        PlainPathCase{"device_with_extension", "C:\\Docs\\Com1.txt", std::nullopt},
        PlainPathCase{"device_with_trailing_blank", "C:\\lpt9 ", std::nullopt},
        PlainPathCase{"superscript_port", "C:\\COM\xC2\xB9", std::nullopt},
        PlainPathCase{"device_name_inside_a_word", "C:\\console.txt", "C:\\console.txt"},
        PlainPathCase{"com_without_number", "C:\\com.txt", "C:\\com.txt"},
        PlainPathCase{"com10_is_a_file", "C:\\COM10", "C:\\COM10"},
        PlainPathCase{"namespace_inside_unc", "\\\\?\\UNC\\?\\UNC\\server\\share", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tindrel::index
