// One reindex run on a thread of its own, with a store connection of its own
// opened and closed on that thread. Destroying the worker cancels the run
// and waits for the thread: an uncommitted run leaves the index unchanged.
#pragma once

#include "indexing/reindex.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

namespace tindrel::indexing {

struct TReindexWorkerHooks {
  // Opens the worker's own connection to the index (on the worker thread).
  std::function<std::unique_ptr<index::TFileStore>()> OpenStore;
  // Wraps the whole run on the worker thread (a COM apartment, say).
  std::function<void(const std::function<void()>& run)> Enter = [](const std::function<void()>& run) { run(); };
  // Called on the worker thread; they must hand over to the owner's thread.
  std::function<void(std::int64_t files_found)> Progress;
  // A full run committed (its result; Done follows once the log is written
  // back into the file). Optional.
  std::function<void(const TReindexResult& result)> Committed;
  // Exactly once, with the result or the error of the run.
  std::function<void(TReindexResult result, std::exception_ptr error)> Done;
};

class TReindexWorker {
 public:
  TReindexWorker(TReindexPlan plan, const platform::IFileSystem& files, TReindexWorkerHooks hooks);
  TReindexWorker(const TReindexWorker&) = delete;
  TReindexWorker& operator=(const TReindexWorker&) = delete;
  ~TReindexWorker();

  const TReindexPlan& Plan() const noexcept { return plan_; }

 private:
  void Run() noexcept;

  TReindexPlan plan_;
  const platform::IFileSystem& files_;
  TReindexWorkerHooks hooks_;
  std::atomic<bool> cancelled_{false};
  std::thread thread_;
};

}  // namespace tindrel::indexing
