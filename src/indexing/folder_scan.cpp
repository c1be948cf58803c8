#include "indexing/folder_scan.h"

#include "indexing/dir_map.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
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

// Whether the walk goes into this entry of a listing.
bool WalksInto(const platform::TDirEntry& entry) {
  return entry.IsFolder && !entry.IsLink && entry.Name != "." && entry.Name != "..";
}

// Lists folders on a thread of its own, ahead of a walk that asks for them
// depth first: listing the disk then overlaps what the walk does with each
// file. It lists in the walk's own order (a folder, then its subfolders in
// the order listed, each with everything below it), so the walk's next
// folder is always the oldest listing kept or the next one made; at most
// kAhead listings wait for the walk.
class TListingAhead {
 public:
  TListingAhead(const platform::IFileSystem& files, std::string root) : files_(files) {
    to_list_.push_back(std::move(root));
    thread_ = std::thread([this] { Run(); });
  }
  TListingAhead(const TListingAhead&) = delete;
  TListingAhead& operator=(const TListingAhead&) = delete;
  ~TListingAhead() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  // The listing of `folder` (with its trailing backslash).
  std::vector<platform::TDirEntry> Take(const std::string& folder) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return error_ || ready_.contains(folder); });
    if (error_) std::rethrow_exception(error_);
    std::vector<platform::TDirEntry> entries = std::move(ready_.at(folder));
    ready_.erase(folder);
    changed_.notify_all();
    return entries;
  }

 private:
  static constexpr std::size_t kAhead = 256;

  void Run() noexcept {
    try {
      std::unique_lock lock(mutex_);
      while (true) {
        changed_.wait(lock, [this] { return stopping_ || (!to_list_.empty() && ready_.size() < kAhead); });
        if (stopping_) return;
        std::string folder = std::move(to_list_.front());
        to_list_.pop_front();
        lock.unlock();
        std::vector<platform::TDirEntry> entries = files_.FindFiles(folder + "*.*");
        lock.lock();
        // The subfolders come next, the first of them first.
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
          if (WalksInto(*entry)) to_list_.push_front(folder + entry->Name + '\\');
        }
        ready_.emplace(std::move(folder), std::move(entries));
        changed_.notify_all();
      }
    } catch (...) {
      std::lock_guard lock(mutex_);
      error_ = std::current_exception();
      changed_.notify_all();
    }
  }

  const platform::IFileSystem& files_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> to_list_;
  std::unordered_map<std::string, std::vector<platform::TDirEntry>> ready_;
  std::exception_ptr error_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace

bool ScanFolder(const platform::IFileSystem& files, std::string_view dir, const TStringSet& ext_map,
                const std::function<void(const std::string& path)>& found, const std::atomic<bool>* cancelled,
                bool list_ahead) {
  const std::string root = WithBackslash(dir);
  std::optional<TListingAhead> ahead;
  if (list_ahead) ahead.emplace(files, root);
  // An explicit stack instead of recursion: a tree of long paths may be
  // thousands of folders deep.
  std::vector<TOpenFolder> stack;
  const auto open = [&](std::string folder) {
    std::vector<platform::TDirEntry> entries = ahead ? ahead->Take(folder) : files.FindFiles(folder + "*.*");
    stack.push_back({std::move(folder), std::move(entries), 0});
  };
  open(root);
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
      if (WalksInto(entry)) open(path + '\\');
    } else if (IsWanted(ext_map, entry.Name)) {
      found(path);
    }
  }
  return true;
}

}  // namespace tindrel::indexing
