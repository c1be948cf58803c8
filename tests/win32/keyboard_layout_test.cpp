/*
 * Checks the names a virtual key gets from the real keyboard layout: punctuation keys by their
 * unshifted character, and an empty name for a key without a scan code.
 */
#include "win32/keyboard_layout.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace tindrel::win32 {
namespace {

const TWin32KeyboardLayout kLayout;

// The low word of the layout handle is its language identifier, and 0x0409 is U.S. English.
// Elsewhere these keys carry other characters, so the test is skipped.
bool UsLayout() { return LOWORD(reinterpret_cast<UINT_PTR>(GetKeyboardLayout(0))) == 0x0409; }

TEST(Win32KeyboardLayoutTest, UsLayoutNamesThePunctuationKeys) {
  if (!UsLayout()) GTEST_SKIP() << "not a U.S. keyboard layout";
  EXPECT_EQ(kLayout.KeyName(VK_OEM_3), "`");
  EXPECT_EQ(kLayout.KeyName(VK_OEM_PLUS), "=");
  EXPECT_EQ(kLayout.KeyName(VK_OEM_4), "[");
}

TEST(Win32KeyboardLayoutTest, AKeyWithoutAScanCodeHasNoName) { EXPECT_EQ(kLayout.KeyName(0xFF), ""); }

}  // namespace
}  // namespace tindrel::win32
