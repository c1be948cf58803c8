// The update check's thread, TUpdateThread, with `timerUpdate`: five minutes
// after start-up (once per run) it asks the update host for the latest
// version and, when that is newer, asks the user -- a Yes/No message box
// shown from this thread -- whether to open the download
// (lookup::CheckForUpdate). Every failure is silent.
//
// Stopping: Stop ends the wait at once. A check in progress finishes within
// its time-outs; a question still on screen is answered No, so shut-down
// never waits for the user.
#pragma once

#include "lookup/update_check.h"
#include "platform/http.h"
#include "platform/shell.h"
#include "settings/utility.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tindrel::win32 {

// The Yes/No message box without an icon; true for Yes.
bool AskYesNoBox(const std::string& title, const std::string& message);

class TUpdateThread {
 public:
  // timerUpdate's interval: the check runs this long after start-up.
  static constexpr std::chrono::milliseconds kDelay{300000};

  // Starts the wait; `http`, `utility` and `shell` must outlive this.
  TUpdateThread(std::chrono::milliseconds delay, platform::IHttpClient& http, std::string update_host,
                const settings::TUtility& utility, platform::IShell& shell, lookup::TAskYesNo ask = AskYesNoBox);
  TUpdateThread(const TUpdateThread&) = delete;
  TUpdateThread& operator=(const TUpdateThread&) = delete;
  ~TUpdateThread();

  // Whether the check has run to its end (or was stopped).
  bool Finished() const;
  void Stop() noexcept;

 private:
  void Execute() noexcept;
  bool Stopping() const;

  std::chrono::milliseconds delay_;
  platform::IHttpClient& http_;
  std::string update_host_;
  const settings::TUtility& utility_;
  platform::IShell& shell_;
  lookup::TAskYesNo ask_;

  mutable std::mutex mutex_;  // guards what follows
  std::condition_variable changed_;
  bool stopping_ = false;
  bool finished_ = false;
  std::atomic<DWORD> thread_id_{0};

  std::thread thread_;  // last: starts once everything above exists
};

}  // namespace tindrel::win32
