#include "indexing/reconcile.h"

#include "indexing/dir_map.h"
#include "indexing/folder_scan.h"
#include "text/case_fold.h"

#include <algorithm>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tindrel::indexing {
namespace {

struct TKeyedPath {
  std::string key;  // folded, for the comparison
  std::string path;
  bool candidate = true;  // a row that leaves when its file is not listed
};

bool ByKey(const TKeyedPath& a, const TKeyedPath& b) { return a.key < b.key; }

// Compares one folder: its rows are read before it is listed, so a file that
// a report indexes meanwhile is never taken for a vanished one.
bool Reconcile(const TFolderScan& scan, const platform::IFileSystem& files, index::TFileStore& store,
               const std::atomic<bool>& cancelled, TReconcileFindings& found) {
  std::vector<TKeyedPath> rows;
  store.ForEachPathBelow(scan.Folder, [&](std::string_view key, std::string_view path, index::TFileType type) {
    rows.push_back({std::string(key), std::string(path), type == index::ftAuto && IsWanted(scan.ExtMap, path)});
  });
  std::vector<TKeyedPath> listed;
  const bool completed = ScanFolder(files, scan.Folder, scan.ExtMap, [&](const std::string& path) {
    listed.push_back({text::FoldCase(path), path});
  }, &cancelled);
  if (!completed) return false;
  // The store gives its keys in this order already; sorting again costs
  // little beside the listing and keeps the walk below from relying on it.
  std::sort(rows.begin(), rows.end(), ByKey);
  std::sort(listed.begin(), listed.end(), ByKey);
  auto row = rows.begin();
  for (auto file = listed.begin(); file != listed.end(); ++file) {
    for (; row != rows.end() && row->key < file->key; ++row) {
      if (row->candidate) found.Vanished.push_back(std::move(row->path));
    }
    if (row != rows.end() && row->key == file->key) {
      // Every row of this path (one per kind, at most) stays.
      while (row != rows.end() && row->key == file->key) ++row;
    } else if (file == listed.begin() || std::prev(file)->key != file->key) {
      index::TFileData entry = store.GetFileData(file->path);
      entry.FileType = index::ftAuto;
      store.BuildEntryFullName(entry);
      found.Added.push_back(std::move(entry));
    }
  }
  for (; row != rows.end(); ++row) {
    if (row->candidate) found.Vanished.push_back(std::move(row->path));
  }
  return true;
}

}  // namespace

TReindexResult FindReconcileChanges(const TReindexPlan& plan, const platform::IFileSystem& files,
                                    index::TFileStore& store, const std::atomic<bool>& cancelled) {
  TReindexResult result;
  if (plan.Settle) plan.Settle(cancelled);
  for (const TFolderScan& scan : plan.Scans) {
    if (cancelled || !Reconcile(scan, files, store, cancelled, result.Found)) {
      result.Found = {};
      return result;
    }
  }
  result.Staged = static_cast<std::int64_t>(result.Found.Added.size());
  return result;
}

bool WriteReconcileSlice(const TReconcileFindings& found, std::size_t& next, std::size_t count,
                         const platform::IFileSystem& files, index::TFileStore& store, TReindexResult& result) {
  index::TTransaction transaction(store);
  const std::size_t end = std::min(found.Size(), next + count);
  std::vector<index::TFileData> added;
  for (; next < end; ++next) {
    if (next < found.Vanished.size()) {
      const std::string& path = found.Vanished[next];
      if (files.FileExists(path) || !store.IsExist(path)) continue;
      store.DeleteAFile(path);
      ++result.Removed;
    } else {
      const index::TFileData& entry = found.Added[next - found.Vanished.size()];
      if (files.FileExists(entry.FilePath)) added.push_back(entry);
    }
  }
  for (const std::int32_t id : store.InsertBuiltNew(added)) result.Inserted += id != 0 ? 1 : 0;
  transaction.Commit();
  return next < found.Size();
}

}  // namespace tindrel::indexing
