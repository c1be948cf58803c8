// The folder scan: every file below a folder whose extension the set asks for.
#pragma once

#include "indexing/string_set.h"
#include "platform/file_system.h"

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

namespace tindrel::indexing {

// Walks `dir` and every folder below it, depth first (a subfolder before the
// entries after it), in the order the file system lists them, and calls
// `found` with the path of each file of a wanted extension (every attribute,
// hidden and system too). Links to folders are not walked into, so the walk
// ends even when one points back up; a folder that cannot be read gives
// nothing. Stops early, returning false, once `cancelled` is set.
bool ScanFolder(const platform::IFileSystem& files, std::string_view dir, const TStringSet& ext_map,
                const std::function<void(const std::string& path)>& found,
                const std::atomic<bool>* cancelled = nullptr);

}  // namespace tindrel::indexing
