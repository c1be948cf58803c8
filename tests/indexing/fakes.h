// In-memory stand-ins for the file index's ports: a folder tree, the special
// folders, folder watches that the test fires by hand, and a queue standing
// in for the owner's thread.
#pragma once

#include "platform/file_system.h"
#include "platform/folder_watch.h"
#include "platform/shell_folders.h"
#include "text/case_fold.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace tindrel::indexing::testing {

// A tree of folders and files; paths use backslashes, letter case is ignored
// as on Windows. Folders are listed in the order their entries were added,
// after "." and "..".
class FakeFileSystem : public platform::IFileSystem {
 public:
  void AddFile(const std::string& path) { Add(path, false, false); }
  void AddFolder(const std::string& path) { Add(path, true, false); }
  // A link to a folder (a junction): listed as a folder, marked as a link.
  void AddLink(const std::string& path) { Add(path, true, true); }
  void Remove(const std::string& path) {
    const auto [parent, name] = Split(path);
    std::lock_guard lock(mutex_);
    auto& entries = folders_[Key(parent)];
    std::erase_if(entries, [&](const platform::TDirEntry& e) { return text::EqualsFoldCase(e.Name, name); });
  }
  // Every listing of `folder` waits until Release is called.
  void Block(const std::string& folder) {
    std::lock_guard lock(mutex_);
    blocked_ = Key(folder);
  }
  void Release() {
    {
      std::lock_guard lock(mutex_);
      blocked_.clear();
    }
    changed_.notify_all();
  }
  bool WaitUntilBlocked() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [this] { return waiting_; });
  }

  bool FileExists(std::string_view path) const override { return Find(path, false); }
  bool DirectoryExists(std::string_view path) const override {
    std::lock_guard lock(mutex_);
    return folders_.contains(Key(std::string(path)));
  }
  std::vector<platform::TDirEntry> FindFiles(std::string_view pattern) const override {
    const std::string folder(pattern.substr(0, pattern.size() - 3));  // without "*.*"
    std::unique_lock lock(mutex_);
    if (!blocked_.empty() && blocked_ == Key(folder)) {
      waiting_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return blocked_.empty(); });
    }
    ++listings;
    const auto found = folders_.find(Key(folder));
    if (found == folders_.end()) return {};
    std::vector<platform::TDirEntry> entries = {{".", true}, {"..", true}};
    entries.insert(entries.end(), found->second.begin(), found->second.end());
    return entries;
  }

  mutable int listings = 0;

 private:
  static std::string Key(std::string folder) {
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    return text::FoldCase(folder);
  }
  static std::pair<std::string, std::string> Split(const std::string& path) {
    const std::size_t slash = path.rfind('\\');
    return {path.substr(0, slash), path.substr(slash + 1)};
  }
  void Add(const std::string& path, bool folder, bool link) {
    const auto [parent, name] = Split(path);
    if (parent.size() > 2) Add(parent, true, false);  // below a drive root: make the parents
    std::lock_guard lock(mutex_);
    auto& entries = folders_[Key(parent)];
    for (const auto& e : entries) {
      if (text::EqualsFoldCase(e.Name, name)) return;
    }
    entries.push_back({name, folder, link});
    if (folder && !link) folders_[Key(path)];
  }
  bool Find(std::string_view path, bool folder) const {
    const auto [parent, name] = Split(std::string(path));
    std::lock_guard lock(mutex_);
    const auto found = folders_.find(Key(parent));
    if (found == folders_.end()) return false;
    for (const auto& e : found->second) {
      if (text::EqualsFoldCase(e.Name, name)) return e.IsFolder == folder;
    }
    return false;
  }

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::string, std::vector<platform::TDirEntry>> folders_;
  std::string blocked_;
  mutable bool waiting_ = false;
};

class FakeSpecialFolders : public platform::ISpecialFolders {
 public:
  std::map<int, std::string> paths;
  std::string GetSpecialFolderPath(int csidl) const override {
    const auto found = paths.find(csidl);
    return found == paths.end() ? std::string() : found->second;
  }
};

// Watches that exist as long as their objects; the test fires their reports.
class FakeFolderWatcher : public platform::IFolderWatcher {
 public:
  struct TWatch {
    std::string folder;
    platform::TShellNotifyEvents events;
    platform::TSHNotifyEvent on_notify;
    platform::TLostEventsHandler on_lost;
  };
  std::set<std::string> missing;  // folders that cannot be watched
  std::map<int, TWatch> active;   // by watch number, in start order

  std::unique_ptr<platform::IFolderWatch> Watch(std::string_view folder, platform::TShellNotifyEvents events,
                                                platform::TSHNotifyEvent on_notify,
                                                platform::TLostEventsHandler on_lost) override {
    if (missing.contains(std::string(folder))) {
      throw std::system_error(std::error_code(2, std::system_category()), std::string(folder));
    }
    const int id = next_++;
    active[id] = {std::string(folder), events, std::move(on_notify), std::move(on_lost)};
    return std::make_unique<Handle>(*this, id);
  }
  std::vector<std::string> Folders() const {
    std::vector<std::string> folders;
    for (const auto& [id, watch] : active) folders.push_back(watch.folder);
    return folders;
  }
  // Fires a report on every watch of `folder`.
  void Notify(const std::string& folder, platform::TShellNotifyEvent event, const std::string& path1,
              const std::string& path2 = {}) {
    for (auto& [id, watch] : Snapshot()) {
      if (watch.folder == folder) watch.on_notify(event, path1, path2);
    }
  }
  void Lose(const std::string& folder) {
    for (auto& [id, watch] : Snapshot()) {
      if (watch.folder == folder) watch.on_lost(folder);
    }
  }

 private:
  struct Handle : platform::IFolderWatch {
    Handle(FakeFolderWatcher& owner, int id) : owner(owner), id(id) {}
    ~Handle() override { owner.active.erase(id); }
    FakeFolderWatcher& owner;
    int id;
  };
  std::map<int, TWatch> Snapshot() const { return active; }
  int next_ = 0;
};

// The owner's thread: jobs posted from any thread wait here until the test
// runs them.
class FakeOwnerQueue {
 public:
  void Post(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    posted_.notify_all();
  }
  // Runs posted jobs until `done` holds; false when it does not within 20 s.
  bool RunUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      std::vector<std::function<void()>> jobs;
      {
        std::unique_lock lock(mutex_);
        if (!posted_.wait_until(lock, deadline, [this] { return !jobs_.empty(); })) return false;
        jobs.swap(jobs_);
      }
      for (auto& job : jobs) job();
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::vector<std::function<void()>> jobs_;
};

}  // namespace tindrel::indexing::testing
