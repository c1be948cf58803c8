#include "win32/icon_thread.h"

#include "win32/error.h"

#include <commctrl.h>  // before commoncontrols.h, which needs its types
#include <commoncontrols.h>
#include <shellapi.h>

#include <utility>

namespace tindrel::win32 {
namespace {

UniqueIcon ShellIcon(const std::wstring& path, UINT size_flag) {
  SHFILEINFOW info{};
  if (!::SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, SHGFI_ICON | size_flag)) return {};
  return UniqueIcon(info.hIcon);  // the caller destroys it
}

UniqueIcon ExtraLargeShellIcon(const std::wstring& path) {
  SHFILEINFOW info{};
  // Returns the system image list, which is shared and never released.
  if (!::SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX)) return {};
  ComPtr<IImageList> list;
  if (FAILED(::SHGetImageList(SHIL_EXTRALARGE, __uuidof(IImageList), list.put_void())) || !list) return {};
  UniqueIcon icon;
  if (FAILED(list->GetIcon(info.iIcon, ILD_TRANSPARENT, icon.put()))) return {};
  return icon;
}

}  // namespace

UniqueIcon LoadShellIcon(const std::wstring& path, int size) {
  // The shell's sizes follow the system DPI: 16 and 32 pixels at 96 dpi.
  if (size <= ::GetSystemMetrics(SM_CXSMICON)) return ShellIcon(path, SHGFI_SMALLICON);
  if (size > ::GetSystemMetrics(SM_CXICON)) {
    if (UniqueIcon icon = ExtraLargeShellIcon(path)) return icon;
  }
  return ShellIcon(path, SHGFI_LARGEICON);
}

TIconThread::TIconThread(HWND window, UINT message, std::function<std::int32_t()> current_sync_id,
                         TIconLoader loader)
    : window_(window),
      message_(message),
      current_sync_id_(std::move(current_sync_id)),
      loader_(std::move(loader)),
      wake_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
  if (!wake_) ThrowLastError("CreateEventW(icon thread)");
  running_ = true;
  thread_ = std::thread([this] { Execute(); });
}

TIconThread::~TIconThread() { Stop(); }

void TIconThread::Request(TIconRequest request) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    queue_.push_back(std::move(request));
    resting_ = false;
    if (!running_) {
      // The worker that rested has let go of everything (running_ was its
      // last change); only its end is waited for.
      if (thread_.joinable()) thread_.join();
      thread_ = std::thread([this] { Execute(); });
      running_ = true;
      return;
    }
  }
  if (!::SetEvent(wake_.get())) ThrowLastError("SetEvent(icon thread)");
}

void TIconThread::Rest() noexcept {
  {
    std::lock_guard lock(mutex_);
    resting_ = true;
  }
  // Should the event fail, the worker rests after its next request.
  ::SetEvent(wake_.get());
}

std::vector<TLoadedIcon> TIconThread::TakeLoaded() {
  std::lock_guard lock(mutex_);
  notified_ = false;
  return std::exchange(loaded_, {});
}

void TIconThread::Stop() noexcept {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // Should the event fail, the worker still sees the flag at its next wake-up.
  ::SetEvent(wake_.get());
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void TIconThread::Execute() noexcept {
  const ComApartment apartment;  // SHGetFileInfoW may load the shell's icon handlers
  for (;;) {
    TIconRequest request;
    bool have_request = false;
    {
      std::lock_guard lock(mutex_);
      if (!queue_.empty() && !stopping_) {
        request = std::move(queue_.front());
        queue_.pop_front();
        have_request = true;
      } else if (stopping_ || resting_) {
        running_ = false;
        return;
      }
    }
    if (have_request) {
      Serve(request);
    } else {
      WaitForWork();
    }
  }
}

void TIconThread::Serve(TIconRequest& request) noexcept {
  try {
    // A request of a replaced list costs this comparison and nothing more.
    if (request.sync_id != current_sync_id_()) return;
    UniqueIcon icon = loader_(request.path, request.size);  // no lock held: this may take long
    // Refilled meanwhile: the icon is destroyed as it goes out of scope.
    if (!icon || request.sync_id != current_sync_id_()) return;
    std::lock_guard lock(mutex_);
    loaded_.push_back(TLoadedIcon{request.sync_id, request.row, std::move(icon)});
    // One message answers every icon loaded until the window takes them. If
    // posting fails the icons stay here, destroyed at the latest with this.
    if (!notified_) notified_ = ::PostMessageW(window_, message_, 0, 0) != FALSE;
  } catch (...) {
    // The request is dropped; the next one is served as usual.
  }
}

void TIconThread::WaitForWork() noexcept {
  HANDLE wake = wake_.get();
  const DWORD woke = ::MsgWaitForMultipleObjectsEx(1, &wake, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  if (woke == WAIT_FAILED) {
    ::Sleep(100);  // should the wait ever fail, poll rather than spin
    return;
  }
  // The apartment's own messages (COM's, and any a shell extension posts).
  MSG msg{};
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

}  // namespace tindrel::win32
