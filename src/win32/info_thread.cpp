/*
 * Runs lookups on a worker thread and passes their text back through a single slot that the window
 * empties. Text, queue, slot and flags share one mutex, which is released while a lookup runs. A
 * generation number ties each answer to the text it was made from. SetText has to come before
 * Request, since a request carries no text of its own.
 */
#include "win32/info_thread.h"

#include <utility>

namespace tindrel::win32 {

// What one request shows goes out with the generation of the text it serves.
class TInfoThread::TOutput final : public lookup::IInfoOutput {
 public:
  TOutput(TInfoThread& thread, std::uint64_t generation) : thread_(thread), generation_(generation) {}
  void Show(std::string text) override { thread_.Show(std::move(text), generation_); }
  bool NewerWaiting() override { return thread_.NewerWaiting(); }

 private:
  TInfoThread& thread_;
  std::uint64_t generation_;
};

TInfoThread::TInfoThread(HWND window, UINT message, platform::IHttpClient& http, settings::TServiceHosts hosts,
                         std::function<std::string(std::string_view key)> get_string)
    : window_(window), message_(message), lookup_(http, std::move(hosts), std::move(get_string)) {
  thread_ = std::thread([this] { Execute(); });
}

TInfoThread::~TInfoThread() { Stop(); }

void TInfoThread::SetText(std::string text) {
  std::lock_guard lock(mutex_);
  text_ = std::move(text);
  // Advanced under the same lock as the text, so Execute copies a matching pair.
  ++generation_;
}

void TInfoThread::Request(lookup::TInfoRequest request) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    queue_.push_back(request);
  }
  wake_.notify_one();
}

std::optional<std::string> TInfoThread::TakeShown() {
  std::lock_guard lock(mutex_);
  notified_ = false;
  std::optional<std::string> shown = std::exchange(shown_, std::nullopt);
  // The slot is already emptied, so a stale answer is discarded for good: one made at generation 5
  // is dropped once SetText has moved on to 6.
  if (shown_generation_ != generation_) return std::nullopt;
  return shown;
}

void TInfoThread::Stop() noexcept {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_one();
  // A second Stop, such as the destructor's, finds nothing to join; the id comparison keeps the
  // worker from joining itself.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void TInfoThread::Execute() noexcept {
  for (;;) {
    lookup::TInfoRequest request{};
    std::string text;
    std::uint64_t generation = 0;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      // Only the newest request is served; the older ones are stale.
      request = queue_.back();
      queue_.clear();
      text = text_;
      generation = generation_;
    }
    try {
      TOutput output(*this, generation);
      lookup_.Serve(request, text, output);
    } catch (...) {
      // The request is dropped; the next one is served as usual.
    }
  }
}

void TInfoThread::Show(std::string text, std::uint64_t generation) {
  std::lock_guard lock(mutex_);
  shown_ = std::move(text);
  shown_generation_ = generation;
  // One message answers every text shown until the window takes it.
  if (!notified_) notified_ = ::PostMessageW(window_, message_, 0, 0) != FALSE;
}

bool TInfoThread::NewerWaiting() {
  std::lock_guard lock(mutex_);
  // Stopping counts as newer work too, so a lookup that asks can end early and shorten the join in
  // Stop.
  return stopping_ || !queue_.empty();
}

}  // namespace tindrel::win32
