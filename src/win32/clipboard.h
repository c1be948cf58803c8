// Text on the clipboard.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace tindrel::win32 {

// Replaces the clipboard's content with the text (CF_UNICODETEXT). Throws
// Win32Error when the clipboard cannot be opened or written.
void SetClipboardText(HWND owner, std::wstring_view text);

// The clipboard's text, empty when it holds none.
std::wstring ClipboardText(HWND owner);

}  // namespace tindrel::win32
