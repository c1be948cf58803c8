// The address an Internet shortcut (.url file) points to: the value of URL
// in its [InternetShortcut] section, read as the shell reads such files.
#pragma once

#include "platform/ansi_code_page.h"

#include <string>
#include <string_view>

namespace tindrel::index {

// `bytes` is the whole file: UTF-16 (little-endian) or UTF-8 after its
// byte-order mark, the ANSI code page without one. Section and key names
// match in any case, the first section and key of a name count, blanks
// around names and values go, and a value in matching quotes loses them.
// "" when there is no such value. The result is UTF-8.
std::string InternetShortcutUrl(std::string_view bytes, const platform::IAnsiCodePage& ansi);

}  // namespace tindrel::index
