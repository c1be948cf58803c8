/*
 * Checks that a database is set aside by renaming it together with its companion files, under a
 * number where nothing kept earlier is overwritten, and that a missing file is reported without
 * creating anything. Tests run on real files in a randomly named folder that is removed
 * afterwards.
 */
#include "text/keep_aside.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

namespace tindrel::text {
namespace {
namespace fs = std::filesystem;

class KeepAsideTest : public ::testing::Test {
 protected:
  KeepAsideTest() {
    std::random_device random;
    folder_ = fs::temp_directory_path() / ("tindrel-keep-" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(folder_);
  }
  ~KeepAsideTest() override {
    // The overload with an error code does not throw; an exception leaving a destructor would end
    // the whole test run.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  fs::path At(const char* name) const { return folder_ / name; }
  static void Write(const fs::path& file, const char* bytes) { std::ofstream(file, std::ios::binary) << bytes; }
  static std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path folder_;
};

TEST_F(KeepAsideTest, MovesTheFileAndItsCompanionsToTheFirstFreeName) {
  Write(At("Tindrel.broken.db"), "kept earlier");
  Write(At("Tindrel.broken.2.db-wal"), "a stray journal");
  Write(At("Tindrel.db"), "database");
  Write(At("Tindrel.db-wal"), "journal");

  // The unnumbered name is taken by a file and number 2 by a stray journal alone, so 3 is the
  // first number free for all. The absent -shm companion is no failure.
  EXPECT_EQ(KeepAside(At("Tindrel.db"), {"-wal", "-shm"}), At("Tindrel.broken.3.db"));
  EXPECT_FALSE(fs::exists(At("Tindrel.db")));
  EXPECT_FALSE(fs::exists(At("Tindrel.db-wal")));
  EXPECT_EQ(Read(At("Tindrel.broken.3.db")), "database");
  EXPECT_EQ(Read(At("Tindrel.broken.3.db-wal")), "journal");
  EXPECT_FALSE(fs::exists(At("Tindrel.broken.3.db-shm")));
  EXPECT_EQ(Read(At("Tindrel.broken.db")), "kept earlier");
  EXPECT_EQ(Read(At("Tindrel.broken.2.db-wal")), "a stray journal");
}

TEST_F(KeepAsideTest, AFileThatIsNotThereStaysWhereItWas) {
  EXPECT_FALSE(KeepAside(At("Tindrel.db")));
  EXPECT_FALSE(fs::exists(At("Tindrel.broken.db")));
}

}  // namespace
}  // namespace tindrel::text
