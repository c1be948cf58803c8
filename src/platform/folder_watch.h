// Watching folders for changes: one watch per folder, recursive, reporting on
// the thread that started it, one report at a time.
#pragma once

#include "platform/shell_notify_event.h"

#include <memory>
#include <string_view>

namespace tindrel::platform {

// A watch in force; it ends when the object goes.
class IFolderWatch {
 public:
  virtual ~IFolderWatch() = default;
};

class IFolderWatcher {
 public:
  virtual ~IFolderWatcher() = default;
  // Starts watching `folder` and everything below it for `events`. Throws
  // std::system_error (the platform's error) when the folder cannot be
  // watched (missing, unplugged, no access).
  virtual std::unique_ptr<IFolderWatch> Watch(std::string_view folder, TShellNotifyEvents events,
                                              TSHNotifyEvent on_notify, TLostEventsHandler on_lost) = 0;
};

}  // namespace tindrel::platform
