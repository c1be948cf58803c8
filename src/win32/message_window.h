// A hidden message-only window of the calling thread: the way a worker's
// results reach the thread that owns a subsystem.
#pragma once

#include "win32/handles.h"

#include <windows.h>

namespace tindrel::win32 {

// Registers the class on first use (a class of that name registered before
// is taken as is) and makes a window of it whose GWLP_USERDATA is `owner`.
// Throws Win32Error when the system refuses.
UniqueWindow CreateMessageWindow(const wchar_t* class_name, WNDPROC procedure, void* owner);

// The owner given to CreateMessageWindow.
template <typename Owner>
Owner* MessageWindowOwner(HWND window) noexcept {
  return reinterpret_cast<Owner*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace tindrel::win32
