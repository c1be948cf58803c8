#include "win32/shell_notify.h"

#include "text/case_fold.h"
#include "win32/error.h"
#include "win32/file_paths.h"
#include "win32/message_window.h"
#include "win32/wide.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace tindrel::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"TindrelShellNotify";
constexpr ULONG_PTR kStopKey = ~ULONG_PTR{0};
// Reads of more than 64 KiB fail on network folders.
constexpr DWORD kBufferBytes = 64 * 1024;

std::wstring WithoutTrailingBackslash(std::wstring path) {
  // A drive root keeps its backslash: "d:" alone is the drive's current folder.
  if (path.size() > 3 && path.back() == L'\\') path.pop_back();
  return path;
}

DWORD AttributesOf(const std::wstring& path) { return ::GetFileAttributesW(ExtendedLengthPath(path).c_str()); }

bool IsFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

// -- The reader thread --

// The one thread that reads the changes of every active watcher of the
// process, on one I/O completion port: a thread costs about a megabyte of the
// working set under Wine, and watchers wait nearly all the time. It runs
// while any watcher is active. Every read is issued, completed and cancelled
// on it, so no read is issued after its cancel.
class TShellNotify::TReadThread {
 public:
  // The process's thread, started when no watcher holds it.
  static std::shared_ptr<TReadThread> Get() {
    static std::mutex mutex;
    static std::weak_ptr<TReadThread> current;
    std::lock_guard lock(mutex);
    std::shared_ptr<TReadThread> thread = current.lock();
    if (!thread) {
      thread = std::make_shared<TReadThread>();
      current = thread;
    }
    return thread;
  }

  TReadThread() : port_(::CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1)) {
    if (!port_) ThrowLastError("CreateIoCompletionPort");
    thread_ = std::thread([this] { Run(); });
  }
  TReadThread(const TReadThread&) = delete;
  TReadThread& operator=(const TReadThread&) = delete;

  // Once no watcher holds it: nothing of theirs is read any more.
  ~TReadThread() {
    while (!::PostQueuedCompletionStatus(port_.get(), 0, kStopKey, nullptr)) ::Sleep(10);
    thread_.join();
  }

  HANDLE port() const noexcept { return port_.get(); }

  // Runs `job` on the thread, after what is queued before it, and waits for
  // it; what the job throws is thrown here.
  void Call(const std::function<void()>& job) {
    TCall call;
    call.job = &job;
    if (!::PostQueuedCompletionStatus(port_.get(), 0, kCallKey, reinterpret_cast<OVERLAPPED*>(&call))) {
      ThrowLastError("PostQueuedCompletionStatus");
    }
    std::unique_lock lock(call.mutex);
    call.done_changed.wait(lock, [&] { return call.done; });
    if (call.error) std::rethrow_exception(call.error);
  }

  // On the thread: the completions of `key` reach `owner` from now on, until Forget.
  void Register(ULONG_PTR key, TReader* owner) { owners_[key] = owner; }
  void Forget(ULONG_PTR key) noexcept { owners_.erase(key); }

  // On the thread: `reader` lists its folders in slices between the
  // completions, its turn after the other listings', until it is done or
  // StopListing.
  void StartListing(TReader* reader) { listing_.push_back(reader); }
  void StopListing(TReader* reader) noexcept { std::erase(listing_, reader); }

 private:
  static constexpr ULONG_PTR kCallKey = 1;

  struct TCall {
    const std::function<void()>* job = nullptr;
    std::exception_ptr error;
    std::mutex mutex;
    std::condition_variable done_changed;
    bool done = false;
  };

  void Run() noexcept;

  UniqueKernelHandle port_;
  // On the thread only.
  std::map<ULONG_PTR, TReader*> owners_;
  std::deque<TReader*> listing_;
  std::thread thread_;  // last: starts after everything it uses exists
};

class TShellNotify::TReader {
 public:
  struct TItem {
    bool lost = false;  // reports of the folder Path1 were lost
    TShellNotifyEvent event = platform::neOther;
    std::string path1;
    std::string path2;
  };

  TReader(HWND window, const std::vector<std::string>& folders, TShellNotifyEvents events)
      : window_(window), events_(events), thread_(TReadThread::Get()) {
    Prepare(folders);
    try {
      // Every read is queued before the constructor returns, and the folders
      // are listed only after that: no change is missed meanwhile.
      thread_->Call([this] {
        try {
          for (auto& watch : watches_) {
            thread_->Register(Key(*watch), this);
            if (!Issue(*watch)) ThrowLastError("ReadDirectoryChangesW");
          }
          thread_->StartListing(this);
        } catch (...) {
          Cancel();
          throw;
        }
      });
    } catch (...) {
      // Reads queued already must come back before their buffers go.
      AwaitCancelled();
      throw;
    }
  }

  TReader(const TReader&) = delete;
  TReader& operator=(const TReader&) = delete;

  ~TReader() {
    stop_ = true;  // a slice of the listing under way ends at once
    // The cancel is queued again until it can be: the thread must let go of
    // this reader before it goes.
    for (int tries = 0; tries < 500; ++tries) {
      try {
        thread_->Call([this] { Cancel(); });
        break;
      } catch (...) {
        ::Sleep(10);
      }
    }
    AwaitCancelled();
  }

  std::vector<TItem> Take() {
    std::lock_guard lock(mutex_);
    poked_ = false;
    std::vector<TItem> items(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
    queue_.clear();
    return items;
  }

  // On the thread: a read of one of this reader's folders came back.
  void Completed(ULONG_PTR key, DWORD error, DWORD bytes) {
    TWatch& watch = *reinterpret_cast<TWatch*>(key);
    if (closing_) {
      // The last this thread does with the watch: once none is pending, the
      // closing thread frees the reader.
      thread_->Forget(key);
      std::lock_guard lock(mutex_);
      watch.pending = false;
      drained_.notify_all();
      return;
    }
    SetPending(watch, false);
    if (error == ERROR_SUCCESS && bytes > 0) {
      Parse(watch, bytes);
    } else if (error == ERROR_SUCCESS || error == ERROR_NOTIFY_ENUM_DIR) {
      // No records: the system's buffer overflowed and they were dropped.
      Push({true, platform::neOther, Narrow(watch.root), {}});
    } else {
      return;  // the folder went away: this watch ends
    }
    Issue(watch);
  }

  // On the thread: lists folders for a few milliseconds; true once every
  // watch's folders are listed.
  bool ListSomeFolders() {
    const DWORD started = ::GetTickCount();
    for (auto& watch : watches_) {
      while (!watch->unlisted.empty()) {
        if (stop_ || ::GetTickCount() - started >= 10) return false;
        std::wstring relative = std::move(watch->unlisted.back());
        watch->unlisted.pop_back();
        ListFolder(*watch, relative);
      }
    }
    listed_ = true;
    return true;
  }

 private:
  struct TWatch;

  static ULONG_PTR Key(TWatch& watch) { return reinterpret_cast<ULONG_PTR>(&watch); }

  void Prepare(const std::vector<std::string>& folders) {
    watches_.reserve(folders.size());
    for (const std::string& folder : folders) {
      auto watch = std::make_unique<TWatch>();
      watch->root = WithoutTrailingBackslash(Widen(folder));
      watch->handle.reset(::CreateFileW(ExtendedLengthPath(watch->root).c_str(), FILE_LIST_DIRECTORY,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
      if (!watch->handle) ThrowLastError("Watching the folder " + folder);
      if (!IsFolder(AttributesOf(watch->root))) throw Win32Error("Watching the folder " + folder, ERROR_DIRECTORY);
      if (::CreateIoCompletionPort(watch->handle.get(), thread_->port(), Key(*watch), 0) == nullptr) {
        ThrowLastError("CreateIoCompletionPort for " + folder);
      }
      watch->buffer.reset(static_cast<DWORD*>(::operator new(kBufferBytes)));
      watches_.push_back(std::move(watch));
    }
  }

  struct TWatch {
    std::wstring root;
    UniqueFile handle;
    OVERLAPPED overlapped{};
    struct TFree {
      void operator()(DWORD* p) const noexcept { ::operator delete(p); }
    };
    std::unique_ptr<DWORD, TFree> buffer;  // DWORD-aligned, as the records require
    bool pending = false;  // written on the thread under mutex_
    // The folders below root, by their folded relative names.
    std::set<std::string> folders;
    // Folders whose subfolders are not listed yet, relative to root.
    std::vector<std::wstring> unlisted{L""};
  };

  DWORD Filter() const {
    DWORD filter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME;
    const TShellNotifyEvents updates =
        platform::EventBit(platform::neUpdateItem) | platform::EventBit(platform::neUpdateDir);
    if (events_ == 0 || (events_ & updates) != 0) {
      filter |= FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_ATTRIBUTES;
    }
    return filter;
  }

  void SetPending(TWatch& watch, bool pending) {
    std::lock_guard lock(mutex_);
    watch.pending = pending;
  }

  // On the thread.
  bool Issue(TWatch& watch) {
    watch.overlapped = OVERLAPPED{};
    if (!::ReadDirectoryChangesW(watch.handle.get(), watch.buffer.get(), kBufferBytes, TRUE, Filter(), nullptr,
                                 &watch.overlapped, nullptr)) {
      return false;
    }
    SetPending(watch, true);
    return true;
  }

  // On the thread: no read is issued any more, nor folder listed; the reads
  // pending come back cancelled, and only they still reach this reader.
  void Cancel() noexcept {
    closing_ = true;
    thread_->StopListing(this);
    for (auto& watch : watches_) {
      if (watch->pending) {
        // Failing, it has completed already, and its completion is on the way.
        ::CancelIoEx(watch->handle.get(), &watch->overlapped);
      } else {
        thread_->Forget(Key(*watch));
      }
    }
  }

  // Waits for the cancelled reads to come back, so their buffers may go.
  void AwaitCancelled() noexcept {
    std::unique_lock lock(mutex_);
    const bool drained = drained_.wait_for(lock, std::chrono::seconds(5), [this] {
      return std::none_of(watches_.begin(), watches_.end(), [](const auto& watch) { return watch->pending; });
    });
    lock.unlock();
    if (drained) return;
    // Timed out: the handles close next, which ends the reads for good; a
    // late completion then reaches no one.
    try {
      thread_->Call([this] {
        for (auto& watch : watches_) thread_->Forget(Key(*watch));
      });
    } catch (...) {
      // Not queued: nothing more can be done here.
    }
  }

  static std::string FoldedKey(const std::wstring& relative) { return text::FoldCase(Narrow(relative)); }

  void ListFolder(TWatch& watch, const std::wstring& relative) {
    const std::wstring prefix = relative.empty() ? relative : relative + L"\\";
    std::wstring pattern = watch.root;
    if (pattern.back() != L'\\') pattern += L'\\';
    pattern += prefix + L"*";
    WIN32_FIND_DATAW data{};
    UniqueFind find{::FindFirstFileExW(ExtendedLengthPath(pattern).c_str(), FindExInfoBasic, &data,
                                       FindExSearchLimitToDirectories, nullptr, FIND_FIRST_EX_LARGE_FETCH)};
    if (!find) return;
    do {
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) continue;
      const std::wstring_view name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring child = prefix + data.cFileName;
      watch.folders.insert(FoldedKey(child));
      // A link to a folder is a folder here, but its contents are elsewhere.
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) watch.unlisted.push_back(std::move(child));
    } while (::FindNextFileW(find.get(), &data));
  }

  std::string FullPath(const TWatch& watch, const std::wstring& relative) const {
    std::wstring full = watch.root;
    if (full.back() != L'\\') full += L'\\';
    return Narrow(full + relative);
  }

  bool IsFolderNow(const TWatch& watch, const std::wstring& relative) const {
    std::wstring full = watch.root;
    if (full.back() != L'\\') full += L'\\';
    return IsFolder(AttributesOf(full + relative));
  }

  void ForgetFolder(TWatch& watch, const std::string& key) {
    const std::string below = key + "\\";
    watch.folders.erase(watch.folders.lower_bound(below), watch.folders.lower_bound(key + "]"));
    watch.folders.erase(key);
  }

  void MoveFolder(TWatch& watch, const std::string& from, const std::string& to) {
    const std::string below = from + "\\";
    std::vector<std::string> moved;
    for (auto it = watch.folders.lower_bound(below); it != watch.folders.end() && it->starts_with(below); ++it) {
      moved.push_back(to + it->substr(from.size()));
    }
    ForgetFolder(watch, from);
    watch.folders.insert(to);
    watch.folders.insert(moved.begin(), moved.end());
  }

  void Removed(TWatch& watch, const std::wstring& relative) {
    const std::string key = FoldedKey(relative);
    if (watch.folders.contains(key)) {
      ForgetFolder(watch, key);
      Emit(platform::neRmDir, FullPath(watch, relative));
    } else if (!listed_ && Wants(platform::neRmDir)) {
      // Not listed yet, so perhaps a folder: the removal of a folder covers
      // a file's as well.
      Emit(platform::neRmDir, FullPath(watch, relative));
    } else {
      Emit(platform::neDelete, FullPath(watch, relative));
    }
  }

  void Added(TWatch& watch, const std::wstring& relative) {
    if (IsFolderNow(watch, relative)) {
      watch.folders.insert(FoldedKey(relative));
      // Made, or moved in, while the listing goes on: its subfolders too
      // must be known.
      if (!listed_) watch.unlisted.push_back(relative);
      Emit(platform::neMkDir, FullPath(watch, relative));
    } else {
      Emit(platform::neCreate, FullPath(watch, relative));
    }
  }

  void Parse(TWatch& watch, DWORD bytes) {
    const auto* base = reinterpret_cast<const std::byte*>(watch.buffer.get());
    std::optional<std::wstring> old_name;
    for (DWORD offset = 0; offset < bytes;) {
      const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(base + offset);
      const std::wstring name(info->FileName, info->FileNameLength / sizeof(WCHAR));
      if (old_name && info->Action != FILE_ACTION_RENAMED_NEW_NAME) {
        // Renamed to somewhere outside the watched folder: gone from here.
        Removed(watch, *std::exchange(old_name, std::nullopt));
      }
      switch (info->Action) {
        case FILE_ACTION_ADDED: Added(watch, name); break;
        case FILE_ACTION_REMOVED: Removed(watch, name); break;
        case FILE_ACTION_MODIFIED:
          Emit(IsFolderNow(watch, name) ? platform::neUpdateDir : platform::neUpdateItem, FullPath(watch, name));
          break;
        case FILE_ACTION_RENAMED_OLD_NAME: old_name = name; break;
        case FILE_ACTION_RENAMED_NEW_NAME:
          if (!old_name) {
            Added(watch, name);  // moved in from outside
            break;
          }
          {
            const std::string from = FoldedKey(*old_name);
            const bool folder = watch.folders.contains(from) || IsFolderNow(watch, name);
            if (folder) MoveFolder(watch, from, FoldedKey(name));
            if (folder && !listed_) watch.unlisted.push_back(name);
            Emit(folder ? platform::neRenameFolder : platform::neRenameItem, FullPath(watch, *old_name),
                 FullPath(watch, name));
            old_name.reset();
          }
          break;
        default: break;
      }
      if (info->NextEntryOffset == 0) break;
      offset += info->NextEntryOffset;
    }
    if (old_name) Removed(watch, *old_name);
  }

  bool Wants(TShellNotifyEvent event) const { return events_ == 0 || (events_ & platform::EventBit(event)) != 0; }

  void Emit(TShellNotifyEvent event, std::string path1, std::string path2 = {}) {
    if (!Wants(event)) return;
    Push({false, event, std::move(path1), std::move(path2)});
  }

  void Push(TItem item) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(item));
    if (!poked_) poked_ = ::PostMessageW(window_, WM_SHELLNOTIFY, 0, 0) != FALSE;
  }

  HWND window_;
  const TShellNotifyEvents events_;
  std::shared_ptr<TReadThread> thread_;  // before the watches: their handles close first
  std::vector<std::unique_ptr<TWatch>> watches_;
  std::atomic<bool> stop_{false};  // the reader closes
  bool listed_ = false;   // on the thread: every watch's folders are known
  bool closing_ = false;  // on the thread: no read is issued any more
  std::mutex mutex_;      // the queue and the watches' pending flags
  std::condition_variable drained_;
  std::deque<TItem> queue_;
  bool poked_ = false;
};

void TShellNotify::TReadThread::Run() noexcept {
  for (;;) {
    DWORD bytes = 0;
    ULONG_PTR key = 0;
    OVERLAPPED* overlapped = nullptr;
    // While folders remain to be listed, the port is only looked at between
    // slices of the listing: a large tree takes seconds to list (half a
    // minute under Wine for thousands of folders), and a read left waiting
    // that long overflows with the changes made meanwhile.
    const BOOL ok = ::GetQueuedCompletionStatus(port_.get(), &bytes, &key, &overlapped,
                                                listing_.empty() ? INFINITE : 0);
    const DWORD error = ok ? ERROR_SUCCESS : ::GetLastError();
    if (overlapped == nullptr) {
      if (ok && key == kStopKey) return;
      if (!listing_.empty()) {
        // A slice of one watcher's listing; the next slice is the next one's.
        TReader* reader = listing_.front();
        listing_.pop_front();
        if (!reader->ListSomeFolders()) listing_.push_back(reader);
      }
      continue;
    }
    if (key == kCallKey) {
      auto* call = reinterpret_cast<TCall*>(overlapped);
      try {
        (*call->job)();
      } catch (...) {
        call->error = std::current_exception();
      }
      // Under the lock: the caller's call goes as soon as it sees it done.
      std::lock_guard lock(call->mutex);
      call->done = true;
      call->done_changed.notify_all();
      continue;
    }
    const auto owner = owners_.find(key);
    if (owner != owners_.end()) owner->second->Completed(key, error, bytes);
  }
}

// -- The component --

TShellNotify::TShellNotify(ExceptionSink sink) : sink_(std::move(sink)) {}

TShellNotify::~TShellNotify() { Close(); }

void TShellNotify::SetShellNotifyEvents(TShellNotifyEvents value) {
  if (value == notify_events_) return;
  SetActive(false);
  notify_events_ = value;
}

void TShellNotify::SetPathList(std::vector<std::string> value) {
  SetActive(false);
  path_list_ = std::move(value);
}

void TShellNotify::SetActive(bool value) {
  if (value == Active()) return;
  if (value) {
    Open();
  } else {
    Close();
  }
}

void TShellNotify::Open() {
  try {
    // Watching "the whole shell namespace" has no counterpart in reading a
    // folder's changes: a watcher needs folders.
    if (path_list_.empty()) throw Win32Error("Watching no folder", ERROR_PATH_NOT_FOUND);
    if (path_list_.size() > kMaxPaths) throw Win32Error("Watching more than 1024 folders", ERROR_TOO_MANY_OPEN_FILES);
    window_ = CreateMessageWindow(kWindowClass, &TShellNotify::WndProc, this);
    reader_ = std::make_unique<TReader>(window_.get(), path_list_, notify_events_);
  } catch (...) {
    Close();
    throw;
  }
}

void TShellNotify::Close() noexcept {
  reader_.reset();
  // A report posted but not yet delivered goes with the window.
  window_.reset();
}

LRESULT CALLBACK TShellNotify::WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_SHELLNOTIFY) return ::DefWindowProcW(window, message, wparam, lparam);
  auto* self = MessageWindowOwner<TShellNotify>(window);
  if (self != nullptr) self->Deliver();
  return 0;
}

void TShellNotify::Deliver() {
  // A handler that pumps messages gets the next report after it returns.
  if (delivering_) return;
  delivering_ = true;
  while (reader_) {
    std::vector<TReader::TItem> items = reader_->Take();
    if (items.empty()) break;
    for (const TReader::TItem& item : items) {
      if (!reader_) break;  // a handler deactivated the watcher
      CallbackBoundary(sink_, [&] {
        if (item.lost) {
          if (OnLostEvents) OnLostEvents(item.path1);
        } else if (OnNotify) {
          OnNotify(item.event, item.path1, item.path2);
        }
        return 0;
      }, 0);
    }
  }
  delivering_ = false;
}

// -- The port --

namespace {

class TFolderWatch final : public platform::IFolderWatch {
 public:
  explicit TFolderWatch(ExceptionSink sink) : notify(std::move(sink)) {}
  TShellNotify notify;
};

}  // namespace

std::unique_ptr<platform::IFolderWatch> TFolderWatcher::Watch(std::string_view folder, TShellNotifyEvents events,
                                                              platform::TSHNotifyEvent on_notify,
                                                              platform::TLostEventsHandler on_lost) {
  auto watch = std::make_unique<TFolderWatch>(sink_);
  watch->notify.SetShellNotifyEvents(events);
  watch->notify.PathListItems().emplace_back(folder);
  watch->notify.OnNotify = std::move(on_notify);
  watch->notify.OnLostEvents = std::move(on_lost);
  watch->notify.SetActive(true);
  return watch;
}

}  // namespace tindrel::win32
