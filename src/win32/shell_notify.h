// TShellNotify: reports changes below a list of folders to its owner, one
// report at a time, on the thread that activated it.
//
// How it works. Activation opens every folder of PathList for overlapped
// change reading (ReadDirectoryChangesW, recursive) and hands the handles to
// the process's one reader thread, shared by every active watcher (a thread
// costs about a megabyte under Wine), which waits on an I/O completion port
// and ends with the last watcher. The reader turns
// each batch of raw records into reports of the owner's kinds and queues
// them; a hidden message-only window of the activating thread is poked with
// WM_SHELLNOTIFY and delivers the queue to OnNotify there. Delivery never
// nests: a report handler that pumps messages (a dialog, say) gets the next
// report only after it returns.
//
// The raw records say "added", "removed", "modified" and "renamed" of a
// name, but not whether that name was a folder; a removal must say so (the
// index drops every entry below a removed folder). The reader therefore
// keeps the set of folders below each watched folder: listed at activation
// (on the reader thread, after the first reads are queued, so no change is
// missed meanwhile, and in slices between its reads, so a large tree's
// changes, and other watchers', keep coming while it is listed; the slices of
// several watchers take turns), then kept up to date from the
// reports. Until the listing is complete, a name removed that is not known
// as a folder is reported as a removed folder, which covers a file too.
// When the system's change buffer overflows, the reports of that folder are
// lost; OnLostEvents then names it, so the owner can compare it with the disk.
//
// Closing: the reader thread cancels every pending read of the watcher, the
// closing waits for them to come back, and only then are the handles closed
// and the buffers freed.
#pragma once

#include "platform/folder_watch.h"
#include "platform/shell_notify_event.h"
#include "win32/boundary.h"
#include "win32/handles.h"

#include <windows.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tindrel::win32 {

using platform::TShellNotifyEvent;
using platform::TShellNotifyEvents;

class TShellNotify {
 public:
  static constexpr UINT WM_SHELLNOTIFY = 0x5400;
  static constexpr std::size_t kMaxPaths = 1024;

  // Exceptions thrown by OnNotify or OnLostEvents go to `sink`.
  explicit TShellNotify(ExceptionSink sink = {});
  TShellNotify(const TShellNotify&) = delete;
  TShellNotify& operator=(const TShellNotify&) = delete;
  ~TShellNotify();

  TShellNotifyEvents NotifyEvents() const noexcept { return notify_events_; }
  // A different set deactivates first; it never activates again.
  void SetShellNotifyEvents(TShellNotifyEvents value);

  const std::vector<std::string>& PathList() const noexcept { return path_list_; }
  // Adding to the list directly does not deactivate.
  std::vector<std::string>& PathListItems() noexcept { return path_list_; }
  // Deactivates, then takes the paths.
  void SetPathList(std::vector<std::string> value);

  bool Active() const noexcept { return reader_ != nullptr; }
  // Opening a folder that cannot be watched throws Win32Error and leaves the
  // watcher inactive with nothing open.
  void SetActive(bool value);

  platform::TSHNotifyEvent OnNotify;
  platform::TLostEventsHandler OnLostEvents;

 private:
  class TReader;
  class TReadThread;
  static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void Open();
  void Close() noexcept;
  void Deliver();

  ExceptionSink sink_;
  TShellNotifyEvents notify_events_ = platform::kDefaultNotifyEvents;
  std::vector<std::string> path_list_;
  UniqueWindow window_;
  std::unique_ptr<TReader> reader_;
  bool delivering_ = false;
};

// The folder-watcher port on TShellNotify: one watcher per folder.
class TFolderWatcher final : public platform::IFolderWatcher {
 public:
  explicit TFolderWatcher(ExceptionSink sink = {}) : sink_(std::move(sink)) {}
  std::unique_ptr<platform::IFolderWatch> Watch(std::string_view folder, TShellNotifyEvents events,
                                                platform::TSHNotifyEvent on_notify,
                                                platform::TLostEventsHandler on_lost) override;

 private:
  ExceptionSink sink_;
};

}  // namespace tindrel::win32
