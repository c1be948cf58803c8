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

// How the entries are spread: the share of Chinese names, the share of
// entries ever launched (Hot above 0), and whether paths run through a few
// folders as on a real disk (else all lie in one short folder).
struct TEntryProfile {
  int chinese_percent = 20;
  int launched_percent = 10;
  bool deep_paths = false;
};

class TEntryGenerator {
 public:
  explicit TEntryGenerator(std::uint32_t seed, TEntryProfile profile = {}) : rng_(seed), profile_(profile) {}
  index::TFileData Make(std::int32_t id);

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  std::string Word();
  std::string LatinName();
  void Chinese(index::TFileData& e);
  double Hot();
  std::string Folder();
  std::mt19937 rng_;
  TEntryProfile profile_;
};

}  // namespace tindrel::bench
