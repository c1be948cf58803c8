/*
 * Makes a message-only window that carries a pointer to its owner, so that a shared window
 * procedure can find the object a message is for.
 */
#include "win32/message_window.h"

#include "win32/error.h"

#include <string>

namespace tindrel::win32 {

UniqueWindow CreateMessageWindow(const wchar_t* class_name, WNDPROC procedure, void* owner) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = ::GetModuleHandleW(nullptr);
  window_class.lpszClassName = class_name;
  // A second window of the same class ends up here with ERROR_CLASS_ALREADY_EXISTS, and the
  // procedure registered first stays in force.
  if (::RegisterClassExW(&window_class) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    ThrowLastError("RegisterClassExW for a message window");
  }
  // Messages sent during creation arrive while GWLP_USERDATA is still 0, so the procedure must
  // accept a null owner.
  UniqueWindow window{::CreateWindowExW(0, class_name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        ::GetModuleHandleW(nullptr), nullptr)};
  if (!window) ThrowLastError("CreateWindowExW for a message window");
  ::SetWindowLongPtrW(window.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
  return window;
}

}  // namespace tindrel::win32
