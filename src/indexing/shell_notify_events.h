// The watcher's event kinds as the shell's change-notification event values.
#pragma once

#include "platform/shell_notify_event.h"

#include <cstdint>

namespace tindrel::indexing {

using platform::TShellNotifyEvent;
using platform::TShellNotifyEvents;

// Every shell event at once.
inline constexpr std::int32_t SHCNE_ALLEVENTS_VALUE = 0x7FFFFFFF;

// The shell event value of one kind; 0 for neOther.
std::int32_t ShellEventValue(TShellNotifyEvent event);

// The shell's event mask for a set: the values of its members OR-ed together;
// every event for the empty set.
std::int32_t NotifyEventsToLongint(TShellNotifyEvents ANotifyEvents);

// The kind of one shell event value; neOther for anything that is not
// exactly one of the kinds' values.
TShellNotifyEvent LongintToNotifyEvent(std::int32_t AValue);

}  // namespace tindrel::indexing
