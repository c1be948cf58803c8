#include "indexing/reindex_worker.h"

namespace tindrel::indexing {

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
      result = RunReindex(plan_, files_, *store, cancelled_, hooks_.Progress, hooks_.Committed);
    });
  } catch (...) {
    error = std::current_exception();
  }
  if (hooks_.Done) hooks_.Done(result, error);
}

}  // namespace tindrel::indexing
