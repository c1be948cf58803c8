/*
 * Builds a small key tree with raw registry calls and reads it back through TRegistryReader, so
 * the reader is checked against data it did not write itself. The helpers create keys below
 * root_path, each test queries the reader with the same UTF-8 path, and the destructor deletes the
 * tree. Subkeys passed to the helpers begin with a backslash because they are appended straight to
 * root_path.
 */
#include "win32/registry_reader.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "win32/wide.h"

namespace tindrel::win32 {
namespace {

using platform::RegistryRoot;

// A key tree of the test's own under HKEY_CURRENT_USER, removed at the end.
class RegistryReaderTest : public ::testing::Test {
 protected:
  // The process id keeps two test processes running at once from reading or deleting each other's
  // keys.
  const std::string root_path = "Software\\TindrelTest\\Reader" + std::to_string(::GetCurrentProcessId());

  ~RegistryReaderTest() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, Widen(root_path).c_str()); }

  void SetDefault(const std::string& subkey, const std::wstring& value, DWORD type = REG_SZ) {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, Widen(root_path + subkey).c_str(), 0, nullptr, 0, KEY_WRITE,
                                nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // A null value name addresses the key's default value. The size is in bytes and includes the
    // terminating null, so L"" is stored as 2 bytes.
    const LSTATUS set = ::RegSetValueExW(key, nullptr, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                                         static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
    // Checked only after the key is closed, since a failing ASSERT returns at once and would leak
    // the handle.
    ASSERT_EQ(set, ERROR_SUCCESS);
  }
  void MakeKey(const std::string& subkey) {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, Widen(root_path + subkey).c_str(), 0, nullptr, 0, KEY_WRITE,
                                nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ::RegCloseKey(key);
  }

  TRegistryReader reader;
};

TEST_F(RegistryReaderTest, ReadsSubkeysAndDefaultValues) {
  SetDefault("\\FIREFOX.EXE", L"Mozilla Firefox");
  SetDefault("\\FIREFOX.EXE\\shell\\open\\command", L"\"C:\\Program Files\\Firefox\\firefox.exe\"");
  SetDefault("\\浏览器", L"浏览器 2");
  MakeKey("\\Empty");

  const auto names = reader.SubKeyNames(RegistryRoot::CurrentUser, root_path);
  ASSERT_TRUE(names.has_value());
  // Only direct children count: FIREFOX.EXE, 浏览器 and Empty. The nested shell\open\command adds
  // nothing.
  EXPECT_EQ(names->size(), 3u);
  EXPECT_NE(std::find(names->begin(), names->end(), "浏览器"), names->end());
  EXPECT_EQ(reader.DefaultValue(RegistryRoot::CurrentUser, root_path + "\\FIREFOX.EXE"), "Mozilla Firefox");
  EXPECT_EQ(reader.DefaultValue(RegistryRoot::CurrentUser, root_path + "\\FIREFOX.EXE\\shell\\open\\command"),
            "\"C:\\Program Files\\Firefox\\firefox.exe\"");
  EXPECT_EQ(reader.DefaultValue(RegistryRoot::CurrentUser, root_path + "\\浏览器"), "浏览器 2");
  // a key without a default value, and a key that is not there
  EXPECT_EQ(reader.DefaultValue(RegistryRoot::CurrentUser, root_path + "\\Empty"), std::nullopt);
  EXPECT_EQ(reader.DefaultValue(RegistryRoot::CurrentUser, root_path + "\\Missing"), std::nullopt);
  EXPECT_EQ(reader.SubKeyNames(RegistryRoot::CurrentUser, root_path + "\\Missing"), std::nullopt);
  EXPECT_EQ(reader.SubKeyNames(RegistryRoot::LocalMachine, "SOFTWARE\\TindrelTest\\NoSuchKey"), std::nullopt);
}

TEST_F(RegistryReaderTest, KeepsExpandableTextAsStored) {
  SetDefault("\\Expand", L"%ProgramFiles%\\x.exe", REG_EXPAND_SZ);
  EXPECT_EQ(reader.DefaultValue(RegistryRoot::CurrentUser, root_path + "\\Expand"), "%ProgramFiles%\\x.exe");
}

TEST_F(RegistryReaderTest, EmptyDefaultValueIsEmptyText) {
  // A value holding just the terminator must give "", not the nullopt that a key without a default
  // value gives.
  SetDefault("\\Blank", L"");
  EXPECT_EQ(reader.DefaultValue(RegistryRoot::CurrentUser, root_path + "\\Blank"), "");
}

}  // namespace
}  // namespace tindrel::win32
