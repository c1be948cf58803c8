/*
 * Both directions of the translation read one table whose index is the event kind's ordinal and
 * also the kind's bit number in a set. The order of the rows must therefore follow the enum; a row
 * out of place would change single values, masks and reverse lookups together.
 */
#include "indexing/shell_notify_events.h"

#include <array>

namespace tindrel::indexing {
namespace {

// By ordinal.
constexpr std::array<std::int32_t, platform::neOther> kShellValues = {
    0x8000000,  // neAssocChanged
    0x800,      // neAttributes
    0x2,        // neCreate
    0x4,        // neDelete
    0x100,      // neDriveAdd
    0x10000,    // neDriveAddGUI
    0x80,       // neDriveRemoved
    0x20,       // neMediaInserted
    0x40,       // neMediaRemoved
    0x8,        // neMkDir
    0x200,      // neNetShare
    0x400,      // neNetUnshare
    0x20000,    // neRenameFolder
    0x1,        // neRenameItem
    0x10,       // neRmDir
    0x4000,     // neServerDisconnect
    0x1000,     // neUpdateDir
    0x8000,     // neUpdateImage
    0x2000,     // neUpdateItem
};

}  // namespace

std::int32_t ShellEventValue(TShellNotifyEvent event) {
  // neOther equals the table's size, so it falls outside and gives 0.
  return event < kShellValues.size() ? kShellValues[event] : 0;
}

std::int32_t NotifyEventsToLongint(TShellNotifyEvents ANotifyEvents) {
  if (ANotifyEvents == 0) return SHCNE_ALLEVENTS_VALUE;
  std::int32_t mask = 0;
  for (std::size_t i = 0; i < kShellValues.size(); ++i) {
    // A set with bits 2 and 3 (0xC) becomes 0x2 | 0x4 = 0x6.
    if ((ANotifyEvents >> i) & 1U) mask |= kShellValues[i];
  }
  return mask;
}

TShellNotifyEvent LongintToNotifyEvent(std::int32_t AValue) {
  for (std::size_t i = 0; i < kShellValues.size(); ++i) {
    if (kShellValues[i] == AValue) return static_cast<TShellNotifyEvent>(i);
  }
  return platform::neOther;
}

}  // namespace tindrel::indexing
