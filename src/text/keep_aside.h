// Putting a file the program cannot use out of the way without losing it.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace tindrel::text {

// Renames `file` to "<stem>.broken<extension>" beside it, or to
// "<stem>.broken.2<extension>" and so on when that name is taken
// (Tindrel.db → Tindrel.broken.db). Files named `file` + a companion suffix
// (a database's "-wal" and "-shm") move with it to the new name + suffix, so
// the kept file stays whole. Returns the new name, or none when `file` could
// not be renamed; it is then where it was.
std::optional<std::filesystem::path> KeepAside(const std::filesystem::path& file,
                                               std::initializer_list<std::string_view> companions = {});

}  // namespace tindrel::text
