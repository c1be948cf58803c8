// The registrations under Wine: the registry under HKEY_CURRENT_USER and the
// Send To shortcut are read back after each is switched on and off, in both
// languages. Nothing is written under HKEY_LOCAL_MACHINE or
// HKEY_CLASSES_ROOT directly.
#include "win32/system_integration.h"

#include "win32/handles.h"
#include "win32/shortcut_reader.h"
#include "win32/wide.h"

#include <gtest/gtest.h>
#include <shobjidl.h>

#include <algorithm>
#include <string>

namespace tindrel::win32 {
namespace {

// A null name reads the key's default value. The size passed is in bytes, 2048 for 1024
// characters; a missing value, one that is not REG_SZ or one too long for the buffer gives
// nullopt.
std::optional<std::wstring> UserString(const std::wstring& key, const wchar_t* name) {
  wchar_t value[1024]{};
  DWORD size = sizeof value;
  if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(value);
}

// The subkeys of a shell key that hold the product name.
std::vector<std::wstring> OurVerbs(const std::wstring& key) {
  std::vector<std::wstring> ours;
  for (const std::wstring& name : UserSubKeyNames(key)) {
    // The match runs on a lower-case copy, while the name is returned in its stored spelling so
    // that tests can compare it exactly.
    std::wstring lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::towlower);
    if (lower.find(L"tindrel") != std::wstring::npos) ours.push_back(name);
  }
  return ours;
}

class SystemIntegrationTest : public ::testing::Test {
 protected:
  // The callback reads verb_ at the time of the call, so a test switches the language by assigning
  // verb_, without building a new integration_.
  SystemIntegrationTest() : integration_(L"C:\\Program Files\\Tindrel\\tindrel.exe", [this] { return verb_; }) {}
  // Runs even when an ASSERT ends a test early, so no registration is left in the user's profile.
  // It relies on each removal accepting what is already gone.
  ~SystemIntegrationTest() override {
    integration_.UnregAutoStart();
    integration_.UnregSendTo();
    integration_.UnregContextMenu();
  }

  // Declared first and so destroyed last: COM stays initialised for as long as integration_
  // exists.
  ComApartment apartment_;
  std::wstring verb_ = L"Add to Tindrel";
  TSystemIntegration integration_;
};

TEST_F(SystemIntegrationTest, AutoStartIsAQuotedPathUnderTheUsersRunKey) {
  integration_.RegAutoStart();
  EXPECT_EQ(UserString(kRunKey, kRunValue), L"\"C:\\Program Files\\Tindrel\\tindrel.exe\"");
  integration_.RegAutoStart();  // every start writes it again
  EXPECT_EQ(UserString(kRunKey, kRunValue), L"\"C:\\Program Files\\Tindrel\\tindrel.exe\"");
  integration_.UnregAutoStart();
  EXPECT_EQ(UserString(kRunKey, kRunValue), std::nullopt);
  integration_.UnregAutoStart();  // not there: no error
}

TEST_F(SystemIntegrationTest, TheSendToShortcutPointsAtTheProgramInItsFolder) {
  integration_.RegSendTo();
  // Kept in a variable because the same path is checked again after the shortcut has been removed.
  const std::filesystem::path link = integration_.SendToLink();
  EXPECT_EQ(link.filename(), L"Tindrel.lnk");
  ASSERT_NE(::GetFileAttributesW(link.c_str()), INVALID_FILE_ATTRIBUTES);

  // Reads the shortcut through the shell's own interface, independently of the code that wrote it.
  ComPtr<IShellLinkW> shell_link;
  ASSERT_TRUE(SUCCEEDED(
      ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, shell_link.put_void())));
  ComPtr<IPersistFile> file = shell_link.As<IPersistFile>();
  ASSERT_TRUE(file);
  ASSERT_TRUE(SUCCEEDED(file->Load(link.c_str(), STGM_READ)));
  wchar_t text[MAX_PATH]{};
  // SLGP_RAWPATH asks for the path as stored; the program does not exist at that place on the test
  // machine.
  ASSERT_TRUE(SUCCEEDED(shell_link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH)));
  EXPECT_EQ(std::wstring(text), L"C:\\Program Files\\Tindrel\\tindrel.exe");
  ASSERT_TRUE(SUCCEEDED(shell_link->GetWorkingDirectory(text, MAX_PATH)));
  EXPECT_EQ(std::wstring(text), L"C:\\Program Files\\Tindrel\\");
  ASSERT_TRUE(SUCCEEDED(shell_link->GetDescription(text, MAX_PATH)));
  EXPECT_EQ(std::wstring(text), L"Tindrel");

  integration_.RegSendTo();  // overwrites
  integration_.UnregSendTo();
  EXPECT_EQ(::GetFileAttributesW(link.c_str()), INVALID_FILE_ATTRIBUTES);
  integration_.UnregSendTo();  // gone already: no error
}

TEST_F(SystemIntegrationTest, TheVerbIsWrittenForFilesAndFoldersAndALanguageSwitchLeavesExactlyOne) {
  // A verb of another program holding the product name goes too.
  {
    // The upper-case name shows that the match ignores case. The inner scope closes the handle
    // before RegContextMenu has to delete the key.
    UniqueRegKey other;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(kFileVerbsKey) + L"\\Old TINDREL verb").c_str(), 0,
                                nullptr, 0, KEY_WRITE, nullptr, other.put(), nullptr),
              ERROR_SUCCESS);
  }
  integration_.RegContextMenu();
  for (const wchar_t* key : {kFileVerbsKey, kFolderVerbsKey}) {
    EXPECT_EQ(OurVerbs(key), std::vector<std::wstring>{L"Add to Tindrel"}) << key;
    // Both parts are quoted: the program path contains spaces, and a file path put in for %1 may
    // contain them too and must arrive as one argument.
    EXPECT_EQ(UserString(std::wstring(key) + L"\\Add to Tindrel\\command", nullptr),
              L"\"C:\\Program Files\\Tindrel\\tindrel.exe\" \"%1\"");
  }

  // From here on verb_ no longer yields the English text, yet that verb must disappear. Removal
  // therefore has to find old entries by the product name and not by the current verb.
  verb_ = L"添加到 Tindrel";
  integration_.RegContextMenu();
  for (const wchar_t* key : {kFileVerbsKey, kFolderVerbsKey}) {
    EXPECT_EQ(OurVerbs(key), std::vector<std::wstring>{L"添加到 Tindrel"}) << key;
  }

  integration_.UnregContextMenu();
  for (const wchar_t* key : {kFileVerbsKey, kFolderVerbsKey}) EXPECT_TRUE(OurVerbs(key).empty()) << key;
}

}  // namespace
}  // namespace tindrel::win32
