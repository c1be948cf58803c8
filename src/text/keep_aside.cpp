/*
 * Renames a file and its companions to the first free ".broken" name in the same folder. KeepAside
 * tries numbered names in turn, and a name counts as free when neither it nor its companion names
 * exist.
 */
#include "text/keep_aside.h"

#include <string>
#include <system_error>

namespace tindrel::text {
namespace fs = std::filesystem;
namespace {

constexpr int kMaxNames = 100;

// Attempt 1 turns Tindrel.db into Tindrel.broken.db, attempt 2 into Tindrel.broken.2.db; keeping
// the extension last preserves the file's type.
fs::path BrokenName(const fs::path& file, int attempt) {
  std::string suffix = ".broken";
  if (attempt > 1) suffix.append(".").append(std::to_string(attempt));
  fs::path name = file.stem();
  name += suffix;
  name += file.extension();
  return file.parent_path() / name;
}

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
  fs::path named = file;
  named += std::string(suffix);
  return named;
}

// symlink_status does not follow links, so a link whose target is gone still counts as a taken
// name.
bool Exists(const fs::path& file) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(file, ec));
}

}  // namespace

std::optional<fs::path> KeepAside(const fs::path& file, std::initializer_list<std::string_view> companions) {
  for (int attempt = 1; attempt <= kMaxNames; ++attempt) {
    const fs::path target = BrokenName(file, attempt);
    bool taken = Exists(target);
    for (const std::string_view suffix : companions) taken = taken || Exists(WithSuffix(target, suffix));
    // Renaming onto an existing file would replace it, so a name with any part taken is passed
    // over.
    if (taken) continue;
    std::error_code ec;
    fs::rename(file, target, ec);
    // The main file goes first: if it cannot be moved, the companions have not been touched
    // either.
    if (ec) return std::nullopt;
    for (const std::string_view suffix : companions) {
      const fs::path companion = WithSuffix(file, suffix);
      if (Exists(companion)) fs::rename(companion, WithSuffix(target, suffix), ec);
    }
    return target;
  }
  return std::nullopt;
}

}  // namespace tindrel::text
