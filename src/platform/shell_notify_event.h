// The kinds of change a folder watcher reports, and the handlers that
// receive them. Member n of a set is bit n of its 32-bit mask.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tindrel::platform {

enum TShellNotifyEvent : std::uint8_t {
  neAssocChanged = 0,
  neAttributes = 1,
  neCreate = 2,
  neDelete = 3,
  neDriveAdd = 4,
  neDriveAddGUI = 5,
  neDriveRemoved = 6,
  neMediaInserted = 7,
  neMediaRemoved = 8,
  neMkDir = 9,
  neNetShare = 10,
  neNetUnshare = 11,
  neRenameFolder = 12,
  neRenameItem = 13,
  neRmDir = 14,
  neServerDisconnect = 15,
  neUpdateDir = 16,
  neUpdateImage = 17,
  neUpdateItem = 18,
  neOther = 19,
};

// A set of TShellNotifyEvent as its mask.
using TShellNotifyEvents = std::uint32_t;

constexpr TShellNotifyEvents EventBit(TShellNotifyEvent event) { return TShellNotifyEvents{1} << event; }

// The default set of a new watcher: create, delete, mkdir, both renames, rmdir.
inline constexpr TShellNotifyEvents kDefaultNotifyEvents = 29196;
// What the file index asks for: the default without mkdir.
inline constexpr TShellNotifyEvents kFileIndexNotifyEvents = 28684;

// One report: for the renames Path1 is the old path and Path2 the new one;
// otherwise Path2 is empty.
using TSHNotifyEvent =
    std::function<void(TShellNotifyEvent event, const std::string& Path1, const std::string& Path2)>;

// Reports were lost below `folder` (the change buffer overflowed): whoever
// keeps a copy of that folder's contents must compare it with the disk.
using TLostEventsHandler = std::function<void(const std::string& folder)>;

}  // namespace tindrel::platform
