// A fresh folder per test, removed afterwards, with small file helpers.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tindrel::settings::testing {

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    // The random number keeps test processes that run at the same time out of each other's
    // folders.
    folder_ = std::filesystem::temp_directory_path() / ("tindrel-settings-" + std::to_string(random()));
    std::filesystem::create_directories(folder_);
  }

  void TearDown() override {
    // Errors go into this code instead of being thrown, so a failed cleanup does not fail the
    // test.
    std::error_code ec;
    // Read-only files cannot be removed on Windows.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_, ec)) {
      // Gives back the write permission that MakeReadOnly took, before the removal below.
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(folder_, ec);
  }

  const std::filesystem::path& Folder() const { return folder_; }

  static void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
    // Binary mode keeps "\r\n" and every other byte as given, which the byte comparisons rely on.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed ASSERT leaves only this function, so the calling test goes on.
    ASSERT_TRUE(out.good()) << file;
  }

  // A file that cannot be opened gives an empty string, the same as an empty file.
  static std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // Takes write permission from owner, group and others alike.
  static void MakeReadOnly(const std::filesystem::path& file) {
    std::filesystem::permissions(file,
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
  }

 private:
  std::filesystem::path folder_;
};

}  // namespace tindrel::settings::testing
