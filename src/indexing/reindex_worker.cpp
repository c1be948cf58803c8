#include "indexing/reindex_worker.h"

namespace tindrel::indexing {
namespace {

// A reindex writes its rows once, in one transaction: with a small cache
// what does not fit goes to the log early, at no cost to the write lock, and
// the heap keeps less of what the cache grew to once the connection closes.
constexpr int kReindexCacheKib = 8192;

}  // namespace

TReindexWorker::TReindexWorker(TReindexPlan plan, const platform::IFileSystem& files, TReindexWorkerHooks hooks)
    : plan_(std::move(plan)), files_(files), hooks_(std::move(hooks)), thread_([this] { Run(); }) {}

TReindexWorker::~TReindexWorker() {
  cancelled_ = true;
  thread_.join();
}

void TReindexWorker::Run() noexcept {
  TReindexResult result;
  std::exception_ptr error;
  try {
    hooks_.Enter([&] {
      const std::unique_ptr<index::TFileStore> store = hooks_.OpenStore();
      store->LimitCache(kReindexCacheKib);
      result = RunReindex(plan_, files_, *store, cancelled_, hooks_.Progress, hooks_.Committed);
    });
  } catch (...) {
    error = std::current_exception();
  }
  if (hooks_.Done) hooks_.Done(result, error);
}

}  // namespace tindrel::indexing
