// Opening the index of the resident program, which must come up whatever
// file it finds: a file that is no index is put aside, never overwritten,
// and a new index takes its place.
#pragma once

#include "index/file_store.h"

#include <filesystem>
#include <optional>
#include <string>

namespace tindrel::index {

// What was put aside, and why.
struct TKeptAside {
  std::string reason;               // what was wrong with the file
  std::filesystem::path kept_as;    // where the file is now
};

// Opens `file` into `store` and brings it up to date (SyncDb). When the file
// is no index (NotAnIndexError), it is renamed aside with its journal
// (Tindrel.broken.db, then Tindrel.broken.2.db, ...) and a new index is
// opened in its place; the result says where it went. Every other failure,
// and a file that cannot be renamed, propagates with `store` empty.
std::optional<TKeptAside> OpenIndex(std::optional<TFileStore>& store, const std::filesystem::path& file,
                                    const platform::IClock& clock, const platform::IShortcutReader& shortcuts,
                                    const SpellCoder& spell);

}  // namespace tindrel::index
