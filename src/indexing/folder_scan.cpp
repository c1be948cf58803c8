#include "indexing/folder_scan.h"

#include "indexing/dir_map.h"

#include <vector>

namespace tindrel::indexing {
namespace {

struct TOpenFolder {
  std::string dir;  // with its trailing backslash
  std::vector<platform::TDirEntry> entries;
  std::size_t next = 0;
};

std::string WithBackslash(std::string_view dir) {
  std::string folder(dir);
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

}  // namespace

bool ScanFolder(const platform::IFileSystem& files, std::string_view dir, const TStringSet& ext_map,
                const std::function<void(const std::string& path)>& found, const std::atomic<bool>* cancelled) {
  // An explicit stack instead of recursion: a tree of long paths may be
  // thousands of folders deep. Each folder is listed here, when the walk
  // comes to it: what the walk does with a file costs little beside listing
  // it, and a thread listing ahead of the walk made a full reindex under
  // Wine take about half as long again (and more processor time), not less.
  std::vector<TOpenFolder> stack;
  const auto open = [&](std::string folder) {
    std::vector<platform::TDirEntry> entries = files.FindFiles(folder + "*.*");
    stack.push_back({std::move(folder), std::move(entries), 0});
  };
  open(WithBackslash(dir));
  std::string path;
  while (!stack.empty()) {
    if (cancelled != nullptr && cancelled->load(std::memory_order_relaxed)) return false;
    TOpenFolder& top = stack.back();
    if (top.next == top.entries.size()) {
      stack.pop_back();
      continue;
    }
    const platform::TDirEntry& entry = top.entries[top.next++];
    if (entry.Name == "." || entry.Name == "..") continue;
    path.assign(top.dir).append(entry.Name);
    if (entry.IsFolder) {
      if (!entry.IsLink) open(path + '\\');
    } else if (IsWanted(ext_map, entry.Name)) {
      found(path);
    }
  }
  return true;
}

}  // namespace tindrel::indexing
