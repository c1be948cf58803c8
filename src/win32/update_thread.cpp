#include "win32/update_thread.h"

#include "win32/wide.h"

#include <utility>

namespace tindrel::win32 {
namespace {

// Presses No on every message box of the thread.
BOOL CALLBACK AnswerNo(HWND window, LPARAM) {
  wchar_t class_name[16]{};
  if (::GetClassNameW(window, class_name, 16) && std::wstring_view(class_name) == L"#32770") {
    ::PostMessageW(window, WM_COMMAND, IDNO, 0);  // may fail when the box just closed: nothing to answer then
  }
  return TRUE;
}

}  // namespace

bool AskYesNoBox(const std::string& title, const std::string& message) {
  return ::MessageBoxW(nullptr, Widen(message).c_str(), Widen(title).c_str(), MB_YESNO | MB_SETFOREGROUND) == IDYES;
}

TUpdateThread::TUpdateThread(std::chrono::milliseconds delay, platform::IHttpClient& http, std::string update_host,
                             const settings::TUtility& utility, platform::IShell& shell, lookup::TAskYesNo ask)
    : delay_(delay),
      http_(http),
      update_host_(std::move(update_host)),
      utility_(utility),
      shell_(shell),
      ask_(std::move(ask)) {
  thread_ = std::thread([this] { Execute(); });
}

TUpdateThread::~TUpdateThread() { Stop(); }

bool TUpdateThread::Finished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

bool TUpdateThread::Stopping() const {
  std::lock_guard lock(mutex_);
  return stopping_;
}

void TUpdateThread::Stop() noexcept {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id()) return;
  // The question may be on screen, or about to be: answer it until the
  // thread ends.
  std::unique_lock lock(mutex_);
  while (!changed_.wait_for(lock, std::chrono::milliseconds(50), [this] { return finished_; })) {
    lock.unlock();
    if (const DWORD id = thread_id_.load()) ::EnumThreadWindows(id, AnswerNo, 0);
    lock.lock();
  }
  lock.unlock();
  thread_.join();
}

void TUpdateThread::Execute() noexcept {
  thread_id_.store(::GetCurrentThreadId());
  bool stopped = false;
  {
    std::unique_lock lock(mutex_);
    stopped = changed_.wait_for(lock, delay_, [this] { return stopping_; });
  }
  if (!stopped) {
    // A stop that comes during the request keeps the question off the screen.
    lookup::CheckForUpdate(http_, update_host_, utility_, shell_,
                           [this](const std::string& title, const std::string& message) {
                             return !Stopping() && ask_(title, message);
                           });
  }
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
  }
  changed_.notify_all();
}

}  // namespace tindrel::win32
