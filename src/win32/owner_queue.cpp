#include "win32/owner_queue.h"

#include "win32/error.h"

namespace tindrel::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"TindrelOwnerQueue";

}  // namespace

TOwnerQueue::TOwnerQueue(ExceptionSink sink) : sink_(std::move(sink)) {
  static const bool registered = [] {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = &TOwnerQueue::WndProc;
    window_class.hInstance = ::GetModuleHandleW(nullptr);
    window_class.lpszClassName = kWindowClass;
    if (::RegisterClassExW(&window_class) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      ThrowLastError("RegisterClassExW for the owner queue");
    }
    return true;
  }();
  (void)registered;
  window_.reset(::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr));
  if (!window_) ThrowLastError("CreateWindowExW for the owner queue");
  ::SetWindowLongPtrW(window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TOwnerQueue::~TOwnerQueue() {
  ::SetWindowLongPtrW(window_.get(), GWLP_USERDATA, 0);
}

void TOwnerQueue::Post(std::function<void()> job) {
  std::lock_guard lock(mutex_);
  jobs_.push_back(std::move(job));
  if (!poked_) poked_ = ::PostMessageW(window_.get(), kRunMessage, 0, 0) != FALSE;
}

LRESULT CALLBACK TOwnerQueue::WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != kRunMessage) return ::DefWindowProcW(window, message, wparam, lparam);
  auto* self = reinterpret_cast<TOwnerQueue*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self != nullptr) self->RunWaiting();
  return 0;
}

void TOwnerQueue::RunWaiting() {
  std::vector<std::function<void()>> jobs;
  {
    std::lock_guard lock(mutex_);
    poked_ = false;
    jobs.swap(jobs_);
  }
  for (auto& job : jobs) CallbackBoundary(sink_, [&] { job(); return 0; }, 0);
}

}  // namespace tindrel::win32
