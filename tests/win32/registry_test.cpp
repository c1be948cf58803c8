// The registry adapter on a key of its own under HKEY_CURRENT_USER.
#include "win32/handles.h"
#include "win32/registry.h"

#include <gtest/gtest.h>

#include <string>

namespace tindrel::win32 {
namespace {

class RegistryTest : public ::testing::Test {
 protected:
  // The same path in two encodings: key_ for the direct Win32 calls, key8_ for the adapter. They
  // must stay identical, or the tests would inspect a different key from the one the adapter
  // writes.
  const std::wstring key_ = L"Software\\TindrelTest\\Registry" + std::to_wstring(::GetCurrentProcessId());
  const std::string key8_ = "Software\\TindrelTest\\Registry" + std::to_string(::GetCurrentProcessId());

  ~RegistryTest() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str()); }

  DWORD TypeOf(const wchar_t* name) {
    DWORD type = 0;
    // No data buffer is passed, so just the type is queried. A failed lookup, such as a missing
    // value, comes back as REG_NONE.
    if (::RegGetValueW(HKEY_CURRENT_USER, key_.c_str(), name, RRF_RT_ANY, &type, nullptr, nullptr) != ERROR_SUCCESS) {
      return REG_NONE;
    }
    return type;
  }

  TRegistry registry_;
};

TEST_F(RegistryTest, CreatesTheKeyAndAnEmptyStringValue) {
  EXPECT_TRUE(registry_.AddStringValueIfMissing(platform::RegistryRoot::CurrentUser, key8_, "IsShortcut", ""));
  // Starts as "x" so that an empty string afterwards proves the read wrote the terminator.
  wchar_t data[8] = L"x";
  DWORD size = sizeof data;
  ASSERT_EQ(::RegGetValueW(HKEY_CURRENT_USER, key_.c_str(), L"IsShortcut", RRF_RT_REG_SZ, nullptr, data, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(data), L"");
}

TEST_F(RegistryTest, LeavesAnExistingValueOfAnyTypeAlone) {
  UniqueRegKey key;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.put(),
                              nullptr),
            ERROR_SUCCESS);
  const DWORD number = 7;
  ASSERT_EQ(::RegSetValueExW(key.get(), L"IsShortcut", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                             sizeof number),
            ERROR_SUCCESS);
  // An existing value counts as success even though nothing is written; the type check below shows
  // that "new" did not replace the number.
  EXPECT_TRUE(registry_.AddStringValueIfMissing(platform::RegistryRoot::CurrentUser, key8_, "IsShortcut", "new"));
  EXPECT_EQ(TypeOf(L"IsShortcut"), static_cast<DWORD>(REG_DWORD));
}

}  // namespace
}  // namespace tindrel::win32
