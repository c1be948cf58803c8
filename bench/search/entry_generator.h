// Generated index entries that look like a real machine's: file names from
// words, numbers and extensions, Start-menu shortcuts, Chinese names with
// their spell codes, typed commands and addresses; Hot values as daily
// decay leaves them (most never launched, a few launched often).
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "index/file_data.h"

namespace tindrel::bench {

class TEntryGenerator {
 public:
  explicit TEntryGenerator(std::uint32_t seed) : rng_(seed) {}
  index::TFileData Make(std::int32_t id);

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  std::string Word();
  std::string LatinName();
  void Chinese(index::TFileData& e);
  double Hot();
  std::mt19937 rng_;
};

}  // namespace tindrel::bench
