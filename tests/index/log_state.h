// The write-ahead log of a database as its index (the -shm file beside it)
// records it, read without a connection: what a checkpoint did shows there.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace tindrel::index::testing {

struct TLogState {
  std::uint32_t frames = 0;  // in the log
  std::uint32_t copied = 0;  // of them, copied back into the database
};

// The header lies before the bytes SQLite locks, so reading it disturbs
// nothing.
inline TLogState ReadLogState(const std::filesystem::path& database) {
  std::ifstream index(database.string() + "-shm", std::ios::binary);
  std::array<char, 100> header{};
  index.read(header.data(), header.size());
  EXPECT_TRUE(index) << "no log index beside " << database;
  TLogState state;
  std::memcpy(&state.frames, header.data() + 16, sizeof state.frames);  // mxFrame of the first header copy
  std::memcpy(&state.copied, header.data() + 96, sizeof state.copied);  // nBackfill
  return state;
}

}  // namespace tindrel::index::testing
