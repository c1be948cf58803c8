// The committed generated tables must be what their generators give today,
// so a hand edit or a stale table cannot slip in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = TINDREL_SOURCE_DIR;
// An empty string means that no interpreter was found; SetUp then skips every case instead of
// failing it.
const std::string kPython = TINDREL_PYTHON;
// The data packages the reading generators read (Debian packages unicode-data
// and rime-data-pinyin-simp).
const fs::path kReadingSources[] = {"/usr/share/unicode/Unihan_Readings.txt.bz2",
                                    "/usr/share/rime-data/pinyin_simp.dict.yaml"};

// Reads in binary mode so that line endings are compared byte for byte. A file that cannot be
// opened gives an empty string, not an error.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Generator {
  const char* name;
  const char* script;
  const char* table;
  // True for a script that needs kReadingSources; its case is skipped on a machine without those
  // packages.
  bool readsReadingSources;
};

class TableGeneration : public ::testing::TestWithParam<Generator> {
 protected:
  // GTEST_SKIP returns from SetUp at once and keeps the test body from running, so output_ is only
  // set when the generator can run.
  void SetUp() override {
    if (kPython.empty()) GTEST_SKIP() << "python3 not found: the committed tables were not checked";
    if (GetParam().readsReadingSources) {
      for (const fs::path& source : kReadingSources) {
        if (!fs::exists(source)) GTEST_SKIP() << source << " not found: the committed reading table was not checked";
      }
    }
    // The table's file name keeps the cases apart: src/pinyin/gbk_table.cpp is generated into
    // tindrel_gbk_table.cpp in the temporary directory, and the committed table is not touched.
    output_ = fs::temp_directory_path() / ("tindrel_" + fs::path(GetParam().table).filename().string());
  }
  void TearDown() override { fs::remove(output_); }

  fs::path output_;
};

TEST_P(TableGeneration, CommittedTableIsFresh) {
  const Generator& g = GetParam();
  // The quotes keep a path with blanks in it a single argument for the shell.
  const std::string command = "\"" + kPython + "\" \"" + (kSource / g.script).string() + "\" --output \"" +
                              output_.string() + "\"";
  // A failed run ends the test here, before an absent or partial output is compared.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  // Comparing inside EXPECT_TRUE keeps both whole files out of the failure message, which
  // EXPECT_EQ would print.
  EXPECT_TRUE(ReadFile(output_) == ReadFile(kSource / g.table))
      << g.table << " differs from a fresh run of " << g.script << ": regenerate and commit it";
}

INSTANTIATE_TEST_SUITE_P(Tables, TableGeneration,
                         ::testing::Values(Generator{"gbk", "tools/gen_gbk_table.py", "src/pinyin/gbk_table.cpp", false},
                                           Generator{"readings", "tools/gen_pinyin_table.py",
                                                     "src/pinyin/py_code_index.cpp", true},
                                           Generator{"words", "tools/gen_pinyin_words.py",
                                                     "src/pinyin/builtin_words.cpp", true},
                                           Generator{"cities", "tools/gen_city_table.py", "src/lookup/city_table.cpp",
                                                     false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
