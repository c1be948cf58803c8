/*
 * Collects jobs under a mutex and lets one window message wake the owning thread, which takes the
 * whole batch and runs it in posting order.
 */
#include "win32/owner_queue.h"

#include "win32/message_window.h"

namespace tindrel::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"TindrelOwnerQueue";

}  // namespace

TOwnerQueue::TOwnerQueue(ExceptionSink sink)
    : sink_(std::move(sink)), window_(CreateMessageWindow(kWindowClass, &TOwnerQueue::WndProc, this)) {}

TOwnerQueue::~TOwnerQueue() {
  ::SetWindowLongPtrW(window_.get(), GWLP_USERDATA, 0);
}

void TOwnerQueue::Post(std::function<void()> job) {
  std::lock_guard lock(mutex_);
  jobs_.push_back(std::move(job));
  // A failed post leaves poked_ false, so the next Post tries again and wakes the earlier jobs
  // too.
  if (!poked_) poked_ = ::PostMessageW(window_.get(), kRunMessage, 0, 0) != FALSE;
}

LRESULT CALLBACK TOwnerQueue::WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != kRunMessage) return ::DefWindowProcW(window, message, wparam, lparam);
  auto* self = MessageWindowOwner<TOwnerQueue>(window);
  if (self != nullptr) self->RunWaiting();
  return 0;
}

void TOwnerQueue::RunWaiting() {
  std::vector<std::function<void()>> jobs;
  {
    // Flag and list change under one lock, so a job posted later sends a fresh message; running
    // outside the lock lets a job call Post.
    std::lock_guard lock(mutex_);
    poked_ = false;
    jobs.swap(jobs_);
  }
  for (auto& job : jobs) CallbackBoundary(sink_, [&] { job(); return 0; }, 0);
}

}  // namespace tindrel::win32
