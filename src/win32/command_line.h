// The program's command line, read the way Windows programs have long read
// it: blanks separate, double quotes group and are dropped, and a backslash
// is an ordinary character -- so "D:\" is the path D:\ (a file name cannot
// hold a double quote).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tindrel::win32 {

// The first argument after the program name, or nothing when there is none.
std::optional<std::wstring> FirstArgument(std::wstring_view command_line);

}  // namespace tindrel::win32
