// The main window as a real window under Wine: its class, shape and the
// close path that ends the message loop with exit code 0.
#include "win32/main_window.h"

#include "win32_test_support.h"

#include <gtest/gtest.h>

namespace tindrel::win32 {
namespace {

HINSTANCE ThisModule() { return ::GetModuleHandleW(nullptr); }

TEST(TFormMainTest, CreatesABorderlessWindowOfItsOwnClass) {
  TFormMain form(ThisModule());
  ASSERT_NE(form.handle(), nullptr);

  wchar_t class_name[64]{};
  ASSERT_GT(::GetClassNameW(form.handle(), class_name, 64), 0);
  EXPECT_STREQ(class_name, L"TFormMain");

  wchar_t caption[64]{};
  ::GetWindowTextW(form.handle(), caption, 64);
  EXPECT_STREQ(caption, L"Tindrel");

  const LONG_PTR style = ::GetWindowLongPtrW(form.handle(), GWL_STYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU));

  RECT client{};
  ASSERT_TRUE(::GetClientRect(form.handle(), &client));
  EXPECT_EQ(client.right - client.left, 620);
  EXPECT_EQ(client.bottom - client.top, 480);
}

TEST(TFormMainTest, ShowsCentredOnTheScreen) {
  TFormMain form(ThisModule());
  form.ShowCentred();
  EXPECT_TRUE(::IsWindowVisible(form.handle()));
  RECT rect{};
  ASSERT_TRUE(::GetWindowRect(form.handle(), &rect));
  EXPECT_EQ(rect.left, (::GetSystemMetrics(SM_CXSCREEN) - 620) / 2);
  EXPECT_EQ(rect.top, (::GetSystemMetrics(SM_CYSCREEN) - 480) / 2);
}

TEST(TFormMainTest, CloseDestroysTheWindowAndEndsTheLoopWithZero) {
  TFormMain form(ThisModule());
  const HWND handle = form.handle();
  form.ShowCentred();
  ASSERT_TRUE(::PostMessageW(handle, WM_CLOSE, 0, 0));
  EXPECT_EQ(RunMessageLoop(), 0);
  EXPECT_FALSE(::IsWindow(handle));
  EXPECT_EQ(form.handle(), nullptr);
}

}  // namespace
}  // namespace tindrel::win32
