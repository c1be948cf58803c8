// The shortcut reader on real shortcut files, made with the shell's own
// IShellLinkW in a temporary folder.
#include "win32/handles.h"
#include "win32/shortcut_reader.h"
#include "win32/wide.h"
#include "win32_test_support.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <filesystem>
#include <fstream>

namespace tindrel::win32 {
namespace {

class ShortcutReaderTest : public ::testing::Test {
 protected:
  std::wstring Path(const std::wstring& name) const { return (folder_.path() / name).wstring(); }

  // Failed assertions return from this helper only; the calling test goes on and then fails on
  // what it reads.
  void MakeLink(const std::wstring& link_path, const std::wstring& target) {
    ComPtr<IShellLinkW> link;
    ASSERT_HRESULT_SUCCEEDED(
        ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.put_void()));
    ASSERT_HRESULT_SUCCEEDED(link->SetPath(target.c_str()));
    // The same COM object saves itself through its second interface, so the file holds the target
    // set just above.
    const auto file = link.As<IPersistFile>();
    ASSERT_TRUE(file);
    ASSERT_HRESULT_SUCCEEDED(file->Save(link_path.c_str(), TRUE));
  }

  void WriteFile(const std::wstring& path, const std::string& content) {
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything reads it. Binary mode keeps the \r\n line ends as given.
    std::ofstream(std::filesystem::path(path), std::ios::binary) << content;
  }

  std::string Read(const std::wstring& path) { return reader_.ReadShortcutTarget(Narrow(path)); }

  TShortcutReader reader_;  // joins COM before the links are made
  testing::TempFolder folder_{L"tindrel-shortcuts"};
};

TEST_F(ShortcutReaderTest, ReadsTheTargetOfALink) {
  const std::wstring target = Path(L"记事本.exe");
  WriteFile(target, "MZ");
  MakeLink(Path(L"记事本.lnk"), target);
  EXPECT_EQ(Read(Path(L"记事本.lnk")), Narrow(target));
  // The upper-case extension must be recognised as a shell link too.
  MakeLink(Path(L"Upper.LNK"), target);
  EXPECT_EQ(Read(Path(L"Upper.LNK")), Narrow(target));
}

TEST_F(ShortcutReaderTest, KeepsTheStoredTargetOfAMovedFileWithoutSearching) {
  const std::wstring target = Path(L"gone.exe");
  WriteFile(target, "MZ");
  MakeLink(Path(L"gone.lnk"), target);
  // The target goes after the link is saved, so the path can come only from the link itself.
  std::filesystem::remove(target);
  EXPECT_EQ(Read(Path(L"gone.lnk")), Narrow(target));
}

TEST_F(ShortcutReaderTest, ReadsTheAddressOfAnInternetShortcut) {
  // The address must come back unchanged, with %20 still encoded and without the line end.
  WriteFile(Path(L"Site.url"), "[InternetShortcut]\r\nURL=https://example.org/a?b=c&d=%20\r\nIconIndex=0\r\n");
  EXPECT_EQ(Read(Path(L"Site.url")), "https://example.org/a?b=c&d=%20");
  // The URL in the first section is a decoy: the reader must look in [InternetShortcut] and accept
  // the key in lower case.
  WriteFile(Path(L"Other.URL"), "[Other]\r\nURL=wrong\r\n[InternetShortcut]\r\nurl=http://right/\r\n");
  EXPECT_EQ(Read(Path(L"Other.URL")), "http://right/");
}

TEST_F(ShortcutReaderTest, BrokenShortcutsGiveAnEmptyTarget) {
  WriteFile(Path(L"garbage.lnk"), "this is no shell link");
  WriteFile(Path(L"empty.lnk"), "");
  WriteFile(Path(L"no-address.url"), "[InternetShortcut]\r\nIconIndex=0\r\n");
  // Unreadable content, a zero-length file, a missing file and a missing URL entry all give the
  // same empty text, so a caller cannot tell them apart.
  for (const wchar_t* name : {L"garbage.lnk", L"empty.lnk", L"missing.lnk", L"no-address.url", L"missing.url"}) {
    EXPECT_EQ(Read(Path(name)), "") << Narrow(name);
  }
}

}  // namespace
}  // namespace tindrel::win32
