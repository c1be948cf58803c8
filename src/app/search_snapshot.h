// The search's snapshot file beside the index (Tindrel.db -> Tindrel.search):
// the in-memory search as it was when the table's mark was set, with that
// mark's token, so that a start-up reads it and the rows changed since
// instead of every row (index/file_store.h keeps the mark and the journal).
#pragma once

#include "search/search_index.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace tindrel::app {

std::filesystem::path SearchSnapshotFile(const std::filesystem::path& index_file);

// A token no earlier snapshot is likely to have had.
std::uint64_t NewSnapshotToken();

// Writes beside `file` first and then puts it in place, so that a crash
// leaves the old snapshot or the new one, never part of one. Throws
// std::runtime_error when it cannot.
void WriteSearchSnapshot(const std::filesystem::path& file, const search::TSearchIndex& index, std::uint64_t token);

// The search of `file` when the file is whole and carries `token`.
std::optional<search::TSearchIndex> ReadSearchSnapshot(const std::filesystem::path& file, std::uint64_t token);
// The token `file` carries, read from its head alone; 0 for none.
std::uint64_t SearchSnapshotToken(const std::filesystem::path& file);

// The snapshot read on a thread of its own from the moment the program
// starts, before the table's mark can be checked: at a million entries the
// read takes longer than the rest of start-up (mostly the memory's first
// touch), so it runs beside it.
class TSnapshotReadAhead {
 public:
  // Reads the file's head at once, the rest on the thread.
  explicit TSnapshotReadAhead(const std::filesystem::path& file);
  TSnapshotReadAhead(const TSnapshotReadAhead&) = delete;
  TSnapshotReadAhead& operator=(const TSnapshotReadAhead&) = delete;
  ~TSnapshotReadAhead();

  // Whether the file carries `token`, as its head says: its search is
  // then most likely whole and a moment away.
  bool Carries(std::uint64_t token) const { return token_ != 0 && token_ == token; }
  // Waits for the read; the search read when the file was whole and
  // carries `token`. From one thread, once.
  std::optional<search::TSearchIndex> Take(std::uint64_t token);

 private:
  std::ifstream in_;
  std::uint64_t token_ = 0;
  std::optional<search::TSearchIndex> index_;
  std::thread thread_;  // last: starts after everything it uses exists
};

}  // namespace tindrel::app
