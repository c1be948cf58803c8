// The icon thread, TIconThread: loads the shell icons of the result list's
// file and folder rows in the background, so the list shows at once and
// typing never waits for the shell.
//
// How it works:
// - As the user-interface thread fills the list, it hands over one request
//   per file or folder row (Request): the list generation (the window's
//   SyncId), the row's index, and the row's path and icon size, read there,
//   where no refill can run at the same moment. Requests wait in a queue
//   under a mutex; an event wakes the worker.
// - The worker takes them in order. A request whose generation is no longer
//   the window's SyncId is dropped before the shell is asked, so requests of
//   replaced lists cost one comparison. Otherwise the shell loads the icon
//   with no lock held; if the generation has changed meanwhile the icon is
//   destroyed, else it joins the loaded list and the window gets a posted
//   message. The message carries nothing: an icon never travels where a lost
//   message could leak it.
// - On that message the user-interface thread takes the loaded icons
//   (TakeLoaded) and gives each to its row when the generation still matches
//   and the row has none yet (TFormMain::SetRowIcon), which redraws the row.
//   The row owns its icon from then on; ClearListBox destroys it.
//
// Ownership: from the moment the shell returns it, every icon is held by a
// UniqueIcon -- in the loaded list, in transit, in its row -- so whatever
// drops it destroys it. What can race: the window's SyncId changes at any
// moment (it is atomic); the worker's two comparisons only save work, and
// the final word is the user-interface thread's, which owns the rows.
//
// Resting: while the window is hidden the worker need not exist (a thread
// costs about a megabyte under Wine). After Rest it ends once its queue is
// done; the next request starts a new one, which works until the next Rest.
//
// Stopping: Stop sets a flag and wakes the worker, which ends after the load
// in progress, however long the queue, and is joined. The worker runs a
// single-threaded COM apartment (the shell's icon handlers need one) and
// pumps its messages while it waits, as such an apartment must. No
// exception leaves the thread: a request that fails is dropped.
#pragma once

#include "win32/handles.h"

#include <windows.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tindrel::win32 {

// The icon of one file or folder row, wanted at `size` pixels.
struct TIconRequest {
  std::int32_t sync_id = 0;
  int row = 0;
  std::wstring path;
  int size = 16;
};

// A loaded icon on its way to its row.
struct TLoadedIcon {
  std::int32_t sync_id = 0;
  int row = 0;
  UniqueIcon icon;
};

// Loads the icon of a file or folder; null when there is none. May throw.
using TIconLoader = std::function<UniqueIcon(const std::wstring& path, int size)>;

// The shell's icon of a file or folder, from the smallest of the shell's
// sizes (small, large, extra large) that is at least `size` pixels, so a
// scaled list draws it shrunk rather than blown up; the largest there is
// beyond that. Null when the shell has none (a path that does not exist).
UniqueIcon LoadShellIcon(const std::wstring& path, int size);

class TIconThread {
 public:
  // Starts the worker. `current_sync_id` is called on the worker and must be
  // safe there; `message` is posted to `window` when loaded icons wait.
  TIconThread(HWND window, UINT message, std::function<std::int32_t()> current_sync_id,
              TIconLoader loader = LoadShellIcon);
  TIconThread(const TIconThread&) = delete;
  TIconThread& operator=(const TIconThread&) = delete;
  ~TIconThread();

  // Queues a request (any thread; ignored once stopping), starting the
  // worker again when it rested.
  void Request(TIconRequest request);
  // The worker ends once its queue is done (the window is hidden).
  void Rest() noexcept;
  // The icons loaded since the last call, in the order they were loaded.
  std::vector<TLoadedIcon> TakeLoaded();
  // Asks the worker to stop and waits for it: at most the load in progress
  // finishes. Queued requests are dropped, loaded icons destroyed with this.
  void Stop() noexcept;

 private:
  void Execute() noexcept;
  void Serve(TIconRequest& request) noexcept;
  void WaitForWork() noexcept;

  HWND window_;
  UINT message_;
  std::function<std::int32_t()> current_sync_id_;
  TIconLoader loader_;
  UniqueKernelHandle wake_;  // auto-reset: set after every Request and by Stop

  std::mutex mutex_;  // guards what follows
  std::deque<TIconRequest> queue_;
  std::vector<TLoadedIcon> loaded_;
  bool notified_ = false;  // a message is on its way and not yet answered by TakeLoaded
  bool stopping_ = false;
  bool resting_ = false;  // the worker ends when the queue is empty
  bool running_ = false;  // a worker serves the queue; set by its starter, cleared as it ends

  std::thread thread_;  // last: starts once everything above exists; replaced under mutex_
};

}  // namespace tindrel::win32
