/*
 * Starts stored entries and typed text through the launcher with fakes around it, and checks what
 * is left behind: the shell calls in order, the caller's entry and the writes to the store. Two
 * tables drive Exec, which takes an entry, and ExecText, which takes what was typed; single tests
 * cover a refusing shell, the limit of the visit count, browsers and search engines. Each test
 * gets a fresh fixture, so recorded calls and the launcher's browser list start empty. The
 * expected values rest on the files, folders and browser that the fixture sets up.
 */
#include "search/launcher.h"

#include <gtest/gtest.h>

#include <limits>

#include "fakes.h"

namespace tindrel::search {
namespace {

using index::TFileData;
using index::TFileType;
using platform::TShellCall;
using platform::TShowState;

// A parameter or folder left out stands for an empty string in the expected call, as for the
// addresses, which are opened without a working folder.
TShellCall Call(std::string verb, std::string file, std::string parameters = {}, std::string directory = {}) {
  return {std::move(verb), std::move(file), std::move(parameters), std::move(directory), TShowState::Normal};
}

// Count and Hot start at values other than zero, so that one visit shows as 3 to 4 and 2.5 to 3.5,
// and a value set afresh would be noticed. Both 2.5 and 3.5 are exact as doubles, which lets the
// tests compare them with plain equality.
TFileData Entry(TFileType type, std::string name, std::string path = {}, std::string param = {}) {
  TFileData e;
  e.FileId = 42;
  e.FileType = type;
  e.FileName = std::move(name);
  e.FilePath = std::move(path);
  e.FileParam = std::move(param);
  e.VisitCount = 3;
  e.Hot = 2.5;
  return e;
}

class LauncherFixture : public ::testing::Test {
 protected:
  // Runs after the launcher member is built. The launcher still finds this data because it reads
  // the fakes when it is used, not when it is constructed.
  LauncherFixture() {
    // One file lies in a folder and one in a drive root, because the working folder is formed
    // differently for the two.
    files.file_paths = {"c:\\tools\\app.exe", "c:\\boot.ini"};
    files.folders = {"d:\\music", "c:\\"};
    const auto hklm = platform::RegistryRoot::LocalMachine;
    const std::string key(kStartMenuInternetKey);
    // A browser takes three pieces: the subkey, its display name and its command. An entry refers
    // to the display name without regard to case: the table below finds this one as "mozilla
    // firefox". The quotes around the command reach the shell as they stand here.
    registry.subkeys[{hklm, key}] = {"FIREFOX.EXE"};
    registry.values[{hklm, key + "\\FIREFOX.EXE"}] = "Mozilla Firefox";
    registry.values[{hklm, key + "\\FIREFOX.EXE\\shell\\open\\command"}] = "\"c:\\ff\\firefox.exe\"";
  }

  testing::RecordingShell shell;
  testing::FakeFileSystem files;
  testing::RecordingStore store;
  testing::FixedSettings settings;
  testing::FakeRegistry registry;
  testing::FixedClock clock;
  // Must stay the last member: members are built in the order of declaration and destroyed in
  // reverse, so the fakes exist before the launcher receives them and outlive it.
  TLauncher launcher{shell, files, store, settings, registry, clock};
};

// One row: the entry and shift state that go in, and everything expected to come out. An empty
// list is an expectation too: for an ignored start it says that the shell was not called.
struct ExecCase {
  const char* what;
  TFileData entry;
  TShiftState shift;
  std::vector<TShellCall> calls;
  TExecResult result;
  // Files and folders: UpdateOne(path, kind) when started, DeleteAFile when gone.
  std::vector<std::pair<std::string, TFileType>> update_one;
  std::vector<std::string> deleted;
};

class ExecTest : public LauncherFixture, public ::testing::WithParamInterface<ExecCase> {};

TEST_P(ExecTest, StartsAndRecords) {
  const ExecCase& c = GetParam();
  // Exec writes the visit into the entry it is given, so it gets a copy and the row keeps the
  // values from before for the comparison below.
  TFileData entry = c.entry;
  EXPECT_EQ(launcher.Exec(entry, c.shift), c.result);
  EXPECT_EQ(shell.calls, c.calls);
  EXPECT_EQ(store.update_one, c.update_one);
  EXPECT_EQ(store.deleted, c.deleted);

  // Started files and folders are recorded by path and kind through UpdateOne, and the caller's
  // entry stays as it was even though the result is Visited. The other kinds change the entry
  // itself and store it whole.
  const bool file_kind = c.entry.FileType == index::ftAuto || c.entry.FileType == index::ftManual;
  if (c.result == TExecResult::Visited && !file_kind) {
    // the visit is written into the caller's entry and stored
    TFileData visited = c.entry;
    visited.VisitTime = clock.now;
    visited.VisitCount = c.entry.VisitCount + 1;
    visited.Hot = c.entry.Hot + 1.0;
    EXPECT_EQ(entry, visited);
    // An assertion that ends the test, because the next line reads element 0 and an empty list has
    // none.
    ASSERT_EQ(store.updated.size(), 1u);
    EXPECT_EQ(store.updated[0], visited);
  } else {
    // Covers three outcomes: a started file or folder, an ignored entry and a vanished file.
    EXPECT_TRUE(store.updated.empty());
    EXPECT_EQ(entry, c.entry);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ExecTest,
    ::testing::Values(
        ExecCase{"inner", Entry(index::ftInner, "Lock", "rundll32.exe", "user32.dll,LockWorkStation"), 0,
                 {Call("", "rundll32.exe", "user32.dll,LockWorkStation")}, TExecResult::Visited, {}, {}},
        ExecCase{"email", Entry(index::ftEmail, "a@b.com"), 0, {Call("open", "mailto:a@b.com")},
                 TExecResult::Visited, {}, {}},
        ExecCase{"url without scheme", Entry(index::ftUrl, "www.example.com"), 0,
                 {Call("open", "http://www.example.com")}, TExecResult::Visited, {}, {}},
        ExecCase{"url with a colon is kept", Entry(index::ftUrl, "localhost:8080"), 0,
                 {Call("open", "localhost:8080")}, TExecResult::Visited, {}, {}},
        ExecCase{"url in a chosen browser", Entry(index::ftUrl, "example.com", "", "mozilla firefox"), 0,
                 {Call("", "\"c:\\ff\\firefox.exe\"", "http://example.com")}, TExecResult::Visited, {}, {}},
        ExecCase{"url in a browser no longer installed", Entry(index::ftUrl, "example.com", "", "Opera"), 0, {},
                 TExecResult::Ignored, {}, {}},
        ExecCase{"command", Entry(index::ftCommand, "notepad"), 0, {Call("", "cmd", "/C \"notepad\" && pause")},
                 TExecResult::Visited, {}, {}},
        ExecCase{"keyword", Entry(index::ftGoogle, "jsb notes"), 0,
                 {Call("open", "http://www.google.com/search?q=jsb%20notes")}, TExecResult::Visited, {}, {}},
        ExecCase{"contact with an address first", Entry(index::ftContact, "Ann", "ann@x.org, 555-1234"), 0,
                 {Call("open", "mailto:ann@x.org")}, TExecResult::Visited, {}, {}},
        ExecCase{"outlook contact with one address", Entry(index::ftOutlook, "Bo", "bo@y.cn"), 0,
                 {Call("open", "mailto:bo@y.cn")}, TExecResult::Visited, {}, {}},
        ExecCase{"contact with a number first", Entry(index::ftContact, "Ann", "555-1234, ann@x.org"), 0, {},
                 TExecResult::Ignored, {}, {}},
        ExecCase{"contact address in capitals", Entry(index::ftContact, "Ann", "Ann@X.org"), 0, {},
                 TExecResult::Ignored, {}, {}},
        ExecCase{"file", Entry(index::ftAuto, "app.exe", "c:\\tools\\app.exe"), 0,
                 {Call("", "c:\\tools\\app.exe", "", "c:\\tools")}, TExecResult::Visited,
                 {{"c:\\tools\\app.exe", index::ftAuto}}, {}},
        ExecCase{"file in a drive root", Entry(index::ftManual, "boot.ini", "c:\\boot.ini"), 0,
                 {Call("", "c:\\boot.ini", "", "c:\\")}, TExecResult::Visited, {{"c:\\boot.ini", index::ftManual}}, {}},
        ExecCase{"file with ctrl is selected in explorer", Entry(index::ftAuto, "app.exe", "c:\\tools\\app.exe"),
                 ssCtrl, {Call("", "explorer.exe", "/e,/select,\"c:\\tools\\app.exe\"")}, TExecResult::Visited,
                 {{"c:\\tools\\app.exe", index::ftAuto}}, {}},
        ExecCase{"folder", Entry(index::ftManual, "music", "d:\\music"), ssCtrl,
                 {Call("", "explorer.exe", "/e,\"d:\\music\"")}, TExecResult::Visited,
                 {{"d:\\music", index::ftManual}}, {}},
        ExecCase{"vanished file", Entry(index::ftAuto, "old.doc", "c:\\gone\\old.doc"), 0, {},
                 TExecResult::Vanished, {}, {"c:\\gone\\old.doc"}}),
    [](const ::testing::TestParamInfo<ExecCase>& info) {
      // GoogleTest accepts only letters, digits and underscores here and needs unique names, so
      // two rows must not differ in punctuation alone. "url without scheme" becomes
      // url_without_scheme.
      std::string name = info.param.what;
      for (char& ch : name) {
        // The cast matters where char is signed: isalnum is undefined for negative values other
        // than EOF.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

struct TextCase {
  const char* text;
  TShiftState shift;
  std::vector<TShellCall> calls;
  TExecResult result;
  // The stored kind shows what the launcher took the text for. A typed path is stored as ftManual,
  // whereas an entry for the same file keeps its own kind.
  std::vector<std::pair<std::string, TFileType>> update_one;
};

class ExecTextTest : public LauncherFixture, public ::testing::WithParamInterface<TextCase> {};

// A typed path that does not exist is just ignored: c:\nosuch leads to no call and no delete,
// whereas a stored entry whose file is gone gives Vanished and is deleted. A started text goes to
// UpdateOne whatever its kind, so the list of updated entries stays empty.
TEST_P(ExecTextTest, StartsTheFirstKindThatFits) {
  const TextCase& c = GetParam();
  EXPECT_EQ(launcher.ExecText(c.text, c.shift), c.result);
  EXPECT_EQ(shell.calls, c.calls);
  EXPECT_EQ(store.update_one, c.update_one);
  EXPECT_TRUE(store.updated.empty());
  EXPECT_TRUE(store.deleted.empty());
}

// Shell and store get the text with its capitals kept. A space does not rule out a command, as the
// ping row shows. Keywords are encoded byte by byte from UTF-8: 记 is E8 AE B0 and becomes
// %E8%AE%B0, and a space becomes %20.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExecTextTest,
    ::testing::Values(
        TextCase{"", 0, {}, TExecResult::Ignored, {}}, TextCase{"   ", 0, {}, TExecResult::Ignored, {}},
        TextCase{"c:\\tools\\app.exe", 0, {Call("", "c:\\tools\\app.exe", "", "c:\\tools")}, TExecResult::Visited,
                 {{"c:\\tools\\app.exe", index::ftManual}}},
        TextCase{"c:\\tools\\app.exe", ssCtrl, {Call("", "explorer.exe", "/e,/select,\"c:\\tools\\app.exe\"")},
                 TExecResult::Visited, {{"c:\\tools\\app.exe", index::ftManual}}},
        // the stored value is the text as typed; the test is on the lower-cased text
        TextCase{" D:\\Music ", 0, {}, TExecResult::Ignored, {}},
        TextCase{"d:\\music", 0, {Call("", "explorer.exe", "/e,\"d:\\music\"")}, TExecResult::Visited,
                 {{"d:\\music", index::ftManual}}},
        TextCase{"c:\\nosuch", 0, {}, TExecResult::Ignored, {}},
        TextCase{"Ann@X.org", 0, {Call("open", "mailto:Ann@X.org")}, TExecResult::Visited,
                 {{"Ann@X.org", index::ftEmail}}},
        TextCase{"WWW.Example.com", 0, {Call("open", "http://WWW.Example.com")}, TExecResult::Visited,
                 {{"WWW.Example.com", index::ftUrl}}},
        TextCase{"http://example.com/a", 0, {Call("open", "http://example.com/a")}, TExecResult::Visited,
                 {{"http://example.com/a", index::ftUrl}}},
        TextCase{"Notepad", 0, {Call("", "cmd", "/C \"Notepad\" && pause")}, TExecResult::Visited,
                 {{"Notepad", index::ftCommand}}},
        TextCase{"ping 127.0.0.1", 0, {Call("", "cmd", "/C \"ping 127.0.0.1\" && pause")}, TExecResult::Visited,
                 {{"ping 127.0.0.1", index::ftCommand}}},
        TextCase{"记事本 download", 0,
                 {Call("open", "http://www.google.com/search?q=%E8%AE%B0%E4%BA%8B%E6%9C%AC%20download")},
                 TExecResult::Visited, {{"记事本 download", index::ftGoogle}}}));

// A start the shell refuses is no visit: nothing is recorded and the window
// stays, whatever the kind; a file that exists is not taken for vanished.
TEST_F(LauncherFixture, AStartTheShellRefusesRecordsNoVisit) {
  shell.refuse = true;
  // Taken by value because the elements of a braced list are const and Exec needs an entry it may
  // change.
  for (TFileData entry : {Entry(index::ftInner, "Lock", "rundll32.exe"), Entry(index::ftEmail, "a@b.com"),
                          Entry(index::ftUrl, "example.com"), Entry(index::ftCommand, "notepad"),
                          Entry(index::ftGoogle, "words"), Entry(index::ftContact, "Ann", "ann@x.org"),
                          Entry(index::ftAuto, "app.exe", "c:\\tools\\app.exe"), Entry(index::ftManual, "music", "d:\\music")}) {
    const TFileData before = entry;
    EXPECT_EQ(launcher.Exec(entry, 0), TExecResult::Ignored) << entry.FileName;
    EXPECT_EQ(entry, before) << entry.FileName;
  }
  for (const char* text : {"c:\\tools\\app.exe", "a@b.com", "www.example.com", "notepad", "words"}) {
    EXPECT_EQ(launcher.ExecText(text, 0), TExecResult::Ignored) << text;
  }
  // Eight entries and five texts make 13. The fake records a call even when it refuses it, which
  // shows that the launcher got as far as the shell each time.
  EXPECT_EQ(shell.calls.size(), 13u) << "every start was tried";
  EXPECT_TRUE(store.updated.empty());
  EXPECT_TRUE(store.update_one.empty());
  EXPECT_TRUE(store.deleted.empty());
}

// The count stays at 2147483647, since one more would overflow a signed integer, which is
// undefined in C++. The start still counts as a visit, and Hot still grows from 2.5 to 3.5.
TEST_F(LauncherFixture, TheVisitCountStopsAtItsLargestValue) {
  TFileData entry = Entry(index::ftEmail, "a@b.com");
  entry.VisitCount = std::numeric_limits<std::int32_t>::max();
  EXPECT_EQ(launcher.Exec(entry, 0), TExecResult::Visited);
  EXPECT_EQ(entry.VisitCount, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(entry.Hot, 3.5);
}

TEST_F(LauncherFixture, AChosenBrowserOpensTheAddressAndIsRemembered) {
  const std::string key(kStartMenuInternetKey);
  const auto hkcu = platform::RegistryRoot::CurrentUser;
  registry.subkeys[{hkcu, key}] = {"OPERA"};
  registry.values[{hkcu, key + "\\OPERA"}] = "Opera";
  registry.values[{hkcu, key + "\\OPERA\\shell\\open\\command"}] = "c:\\opera\\opera.exe";
  // This is the first use of the browser list, so it must come after the registry lines above; a
  // list read earlier would be kept and would lack Opera. The two rows are the fixture's Firefox
  // for the machine and Opera for the user.
  ASSERT_EQ(launcher.Browsers().Rows().size(), 2u);

  TFileData entry = Entry(index::ftUrl, "example.com");
  // The number is a zero-based row of the browser list, and row 1 is Opera.
  EXPECT_EQ(launcher.ExecInBrowser(entry, 1), TExecResult::Visited);
  EXPECT_EQ(shell.calls, std::vector<TShellCall>{Call("", "c:\\opera\\opera.exe", "http://example.com")});
  // The choice is remembered by display name in FileParam, the field that Exec looks at to pick a
  // browser.
  EXPECT_EQ(entry.FileParam, "Opera");
  EXPECT_EQ(entry.VisitCount, 4);
  EXPECT_EQ(entry.Hot, 3.5);
  EXPECT_EQ(entry.VisitTime, clock.now);
  ASSERT_EQ(store.updated.size(), 1u);
  EXPECT_EQ(store.updated[0], entry);

  // The remembered browser opens it the next time.
  EXPECT_EQ(launcher.Exec(entry, 0), TExecResult::Visited);
  EXPECT_EQ(shell.calls.back(), Call("", "c:\\opera\\opera.exe", "http://example.com"));

  // Two rows make 2 the first number out of range, so the first attempt fails before the shell is
  // asked. The second names a valid row and fails at the shell; neither may leave a trace in the
  // entry.
  TFileData other = Entry(index::ftUrl, "ftp://files.example.com");
  EXPECT_EQ(launcher.ExecInBrowser(other, 2), TExecResult::Ignored) << "no such browser";
  shell.refuse = true;
  EXPECT_EQ(launcher.ExecInBrowser(other, 0), TExecResult::Ignored) << "the shell refused";
  EXPECT_EQ(other, Entry(index::ftUrl, "ftp://files.example.com")) << "nothing recorded";
  // One write from the chosen browser and one from the later Exec; the two failed attempts add
  // none.
  EXPECT_EQ(store.updated.size(), 2u);
}

// Engine and host are changed after the launcher was built and still take effect. In the keyword
// the two spaces become %20 while + and & stay as typed.
TEST_F(LauncherFixture, KeywordsGoToTheChosenEngine) {
  settings.engine = "Baidu";
  settings.hosts.BaiduHost = "baidu.test";
  EXPECT_EQ(launcher.ExecText("c++ & more", 0), TExecResult::Visited);
  ASSERT_EQ(shell.calls.size(), 1u);
  EXPECT_EQ(shell.calls[0], Call("open", "http://baidu.test/s?wd=c++%20&%20more"));
}

TEST_F(LauncherFixture, BrowsersAreReadOnceAndKept) {
  // The entry has to name a browser: without one the address goes to the shell's open verb, and
  // the list would not matter.
  TFileData entry = Entry(index::ftUrl, "example.com", "", "Mozilla Firefox");
  launcher.Exec(entry, 0);
  // Browsers are found through their subkeys, so clearing these hides Firefox although its values
  // remain. The second start succeeds from the kept list alone.
  registry.subkeys.clear();
  launcher.Exec(entry, 0);
  EXPECT_EQ(shell.calls.size(), 2u);
  // Dropping the list makes the next start read the registry again. Firefox is no longer there, so
  // that start is ignored and the number of calls stays at two.
  launcher.FreeBrowsers();
  launcher.Exec(entry, 0);
  EXPECT_EQ(shell.calls.size(), 2u);
}

// A drive root keeps its backslash, because "c:" alone means the current folder of that drive on
// Windows. A name without a backslash gives an empty folder.
TEST(WorkingFolder, IsThePartBeforeTheLastBackslash) {
  EXPECT_EQ(WorkingFolderOf("c:\\a\\b.exe"), "c:\\a");
  EXPECT_EQ(WorkingFolderOf("c:\\b.exe"), "c:\\");
  EXPECT_EQ(WorkingFolderOf("\\\\server\\share\\x.exe"), "\\\\server\\share");
  EXPECT_EQ(WorkingFolderOf("b.exe"), "");
}

}  // namespace
}  // namespace tindrel::search
