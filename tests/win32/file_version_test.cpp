/*
 * Checks which product version is read from a program file, using version resources built byte by
 * byte. The helpers nest blocks from the inside out, because a block's length is known only when
 * its children are in place. The finished bytes are written into a copy of the running test
 * program, and the reader is pointed at that copy. The copy is deleted when its object goes out of
 * scope.
 */
#include "win32/file_version.h"

#include <windows.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tindrel::win32 {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<BYTE>;

void PadTo4(Bytes& b) {
  while (b.size() % 4 != 0) b.push_back(0);
}

// Low byte first, then the high byte, with a closing null: "AB" becomes 41 00 42 00 00 00.
void AppendWide(Bytes& b, std::wstring_view s) {
  for (const wchar_t c : s) {
    b.push_back(static_cast<BYTE>(c & 0xFF));
    b.push_back(static_cast<BYTE>(c >> 8));
  }
  b.push_back(0);
  b.push_back(0);
}

// One block of a version resource: length, value length, type, key, value,
// children, each part on a 32-bit boundary.
Bytes Block(std::wstring_view key, const Bytes& value, WORD value_length, WORD type,
            const std::vector<Bytes>& children = {}) {
  // Room for three 16-bit header fields, filled in at the end when the total size is known.
  Bytes b(6, 0);
  AppendWide(b, key);
  PadTo4(b);
  b.insert(b.end(), value.begin(), value.end());
  // Padding goes before a child, never after the last, so the stored length ends with the data.
  // Starting each child at a multiple of 4 keeps the boundaries inside it valid too.
  for (const Bytes& child : children) {
    PadTo4(b);
    b.insert(b.end(), child.begin(), child.end());
  }
  const WORD header[3] = {static_cast<WORD>(b.size()), value_length, type};
  std::memcpy(b.data(), header, sizeof header);
  return b;
}

Bytes StringTable(std::wstring_view name, std::wstring_view product_version) {
  Bytes value;
  AppendWide(value, product_version);
  return Block(name, {}, 0, 1,
               {Block(L"ProductVersion", value, static_cast<WORD>(product_version.size() + 1), 1)});
}

Bytes VersionResource(const std::vector<Bytes>& tables, const std::vector<DWORD>& translations) {
  VS_FIXEDFILEINFO fixed{};
  fixed.dwSignature = 0xFEEF04BD;
  fixed.dwStrucVersion = 0x00010000;
  Bytes fixed_bytes(sizeof fixed);
  std::memcpy(fixed_bytes.data(), &fixed, sizeof fixed);
  Bytes translation_bytes(translations.size() * sizeof(DWORD));
  std::memcpy(translation_bytes.data(), translations.data(), translation_bytes.size());
  return Block(L"VS_VERSION_INFO", fixed_bytes, sizeof fixed, 0,
               {Block(L"StringFileInfo", {}, 0, 1, tables),
                Block(L"VarFileInfo", {}, 0, 1,
                      {Block(L"Translation", translation_bytes, static_cast<WORD>(translation_bytes.size()), 0)})});
}

// A copy of this test program carrying the given version resource.
class ProgramCopy {
 public:
  explicit ProgramCopy(const Bytes& resource) {
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    EXPECT_TRUE(length > 0 && length < MAX_PATH);
    path_ = fs::temp_directory_path() / ("tindrel-version-" + std::to_string(GetCurrentProcessId()) + "-" +
                                         std::to_string(++count_) + ".exe");
    EXPECT_TRUE(CopyFileW(self, path_.c_str(), FALSE)) << GetLastError();
    // An empty resource leaves the copy as it is, which serves as the program without a version.
    if (resource.empty()) return;
    HANDLE update = BeginUpdateResourceW(path_.c_str(), FALSE);
    EXPECT_NE(update, nullptr) << GetLastError();
    EXPECT_TRUE(UpdateResourceW(update, RT_VERSION, MAKEINTRESOURCEW(VS_VERSION_INFO),
                                MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), const_cast<BYTE*>(resource.data()),
                                static_cast<DWORD>(resource.size())))
        << GetLastError();
    // FALSE writes the update to the file; TRUE would discard it.
    EXPECT_TRUE(EndUpdateResourceW(update, FALSE)) << GetLastError();
  }
  ProgramCopy(const ProgramCopy&) = delete;
  ProgramCopy& operator=(const ProgramCopy&) = delete;
  ~ProgramCopy() { DeleteFileW(path_.c_str()); }

  const fs::path& Path() const { return path_; }

 private:
  static inline int count_ = 0;
  fs::path path_;
};

const TWin32FileVersion kVersion;

TEST(Win32FileVersionTest, ReadsTheProductVersionOfTheFirstTranslation) {
  // The low word is the language and the high word the code page, so 0x03A80804 selects the table
  // 080403A8. It is first among the translations but second among the tables, so table order must
  // not decide.
  const ProgramCopy program(VersionResource({StringTable(L"040904E4", L"1.3.2.0"), StringTable(L"080403A8", L"2.0.0.0")},
                                            {0x03A80804, 0x04E40409}));
  EXPECT_EQ(kVersion.GetFileVersion(program.Path()), "2.0.0.0");
}

TEST(Win32FileVersionTest, ReadsTheUsualEnglishTranslation) {
  const ProgramCopy program(VersionResource({StringTable(L"040904E4", L"1.3.2.0")}, {0x04E40409}));
  EXPECT_EQ(kVersion.GetFileVersion(program.Path()), "1.3.2.0");
}

TEST(Win32FileVersionTest, NoStringTableForTheTranslationGivesEmptyText) {
  // The translation asks for 080403A8, and the English table that is present must not be used
  // instead.
  const ProgramCopy program(VersionResource({StringTable(L"040904E4", L"1.3.2.0")}, {0x03A80804}));
  EXPECT_EQ(kVersion.GetFileVersion(program.Path()), "");
}

TEST(Win32FileVersionTest, NoVersionResourceGivesEmptyText) {
  const ProgramCopy program({});
  EXPECT_EQ(kVersion.GetFileVersion(program.Path()), "");
  EXPECT_EQ(kVersion.GetFileVersion(fs::temp_directory_path() / "no-such-file.exe"), "");
}

}  // namespace
}  // namespace tindrel::win32
