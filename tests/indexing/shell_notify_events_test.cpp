/*
 * Checks the conversion between sets of shell notify events and the integer masks the shell uses,
 * in both directions. Sets go to masks by combining one bit per event, and a mask goes back to an
 * event only if it is exactly one known value.
 */
#include "indexing/shell_notify_events.h"

#include <gtest/gtest.h>

namespace tindrel::indexing {
namespace {

using namespace platform;

TEST(NotifyEventsToLongintTest, MasksOfTheSetsInUse) {
  EXPECT_EQ(NotifyEventsToLongint(kDefaultNotifyEvents), 0x2001F);
  EXPECT_EQ(NotifyEventsToLongint(kFileIndexNotifyEvents), 0x20017);
  EXPECT_EQ(NotifyEventsToLongint(EventBit(neUpdateDir) | EventBit(neUpdateItem)), 0x3000);
  // An empty set gives the mask with all 31 lower bits set, not zero.
  EXPECT_EQ(NotifyEventsToLongint(0), 0x7FFFFFFF);
  // neOther has no shell value.
  EXPECT_EQ(NotifyEventsToLongint(EventBit(neOther) | EventBit(neCreate)), 0x2);
}

TEST(LongintToNotifyEventTest, EachValueBackToItsKindAndAnythingElseToOther) {
  // The loop relies on neOther being the ordinal after the last event with a shell value.
  for (int ordinal = 0; ordinal < neOther; ++ordinal) {
    const auto event = static_cast<TShellNotifyEvent>(ordinal);
    EXPECT_EQ(LongintToNotifyEvent(ShellEventValue(event)), event) << ordinal;
    EXPECT_EQ(NotifyEventsToLongint(EventBit(event)), ShellEventValue(event)) << ordinal;
  }
  EXPECT_EQ(LongintToNotifyEvent(0x2 | 0x4), neOther);
  EXPECT_EQ(LongintToNotifyEvent(0), neOther);
  EXPECT_EQ(LongintToNotifyEvent(0x40000), neOther);
  EXPECT_EQ(LongintToNotifyEvent(0x20000), neRenameFolder);
  EXPECT_EQ(LongintToNotifyEvent(0x1), neRenameItem);
}

}  // namespace
}  // namespace tindrel::indexing
