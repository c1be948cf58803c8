// The search's snapshot file beside the index (Tindrel.db -> Tindrel.search):
// the in-memory search as it was when the table's mark was set, with that
// mark's token, so that a start-up reads it and the rows changed since
// instead of every row (index/file_store.h keeps the mark and the journal).
#pragma once

#include "search/search_index.h"

#include <cstdint>
#include <filesystem>
#include <optional>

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

}  // namespace tindrel::app
