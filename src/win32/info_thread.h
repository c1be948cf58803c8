// The info thread, TInfoThread: looks the typed text up on the web services
// while typing pauses, and hands what to show in the information panel back
// to the window.
//
// How it works:
// - The user-interface thread publishes the trimmed edit text at every change
//   (SetText), which also advances a generation, and queues a request when
//   the typing pause ends (Request). Requests wait in a queue under a mutex;
//   a condition variable wakes the worker.
// - The worker takes the newest request and drops the older ones unserved,
//   reads the published text with its generation, and serves the request
//   (lookup::TInfoLookup) with no lock held. "A newer request waits" is asked
//   of the queue, so a dictionary lookup stops short when the user moves on.
// - Each text to show goes into a one-place slot with the generation it was
//   read with, and the window gets a posted message; on it the window takes
//   the text (TakeShown) -- only when the edit text has not changed since,
//   so an answer about an older text never overwrites the panel.
//
// Neither thread ever waits for the other: the worker reads the published
// text instead of asking the window, and posts instead of sending. Stopping
// cannot deadlock while text is being handed over, and waits at most for
// the request in progress, which its time-outs bound. No exception leaves
// the thread: a request that fails is dropped.
#pragma once

#include "lookup/info_lookup.h"
#include "platform/http.h"

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tindrel::win32 {

class TInfoThread {
 public:
  // Starts the worker; `message` is posted to `window` when a text to show
  // waits. `http` must outlive this.
  TInfoThread(HWND window, UINT message, platform::IHttpClient& http, settings::TServiceHosts hosts,
              std::function<std::string(std::string_view key)> get_string);
  TInfoThread(const TInfoThread&) = delete;
  TInfoThread& operator=(const TInfoThread&) = delete;
  ~TInfoThread();

  // The edit line's trimmed text, at every change (user-interface thread).
  void SetText(std::string text);
  // Queues a request for the published text (ignored once stopping).
  void Request(lookup::TInfoRequest request);
  // The newest text to show, when the edit text has not changed since it
  // was read; none otherwise.
  std::optional<std::string> TakeShown();
  // Asks the worker to stop and waits for it: at most the request in
  // progress finishes. Queued requests are dropped.
  void Stop() noexcept;

 private:
  class TOutput;
  void Execute() noexcept;
  void Show(std::string text, std::uint64_t generation);
  bool NewerWaiting();

  HWND window_;
  UINT message_;
  lookup::TInfoLookup lookup_;

  std::mutex mutex_;  // guards what follows
  std::condition_variable wake_;
  std::deque<lookup::TInfoRequest> queue_;
  std::string text_;
  std::uint64_t generation_ = 0;
  std::optional<std::string> shown_;
  std::uint64_t shown_generation_ = 0;
  bool notified_ = false;  // a message is on its way and not yet answered by TakeShown
  bool stopping_ = false;

  std::thread thread_;  // last: starts once everything above exists
};

}  // namespace tindrel::win32
