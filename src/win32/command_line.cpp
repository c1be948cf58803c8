#include "win32/command_line.h"

namespace tindrel::win32 {
namespace {

// Reads one argument from `pos`, skipping the blanks (every character up to
// the space) before it; nothing when only blanks remain.
std::optional<std::wstring> NextArgument(std::wstring_view line, std::size_t& pos) {
  while (pos < line.size() && line[pos] <= L' ') ++pos;
  if (pos >= line.size()) return std::nullopt;
  std::wstring argument;
  bool quoted = false;
  for (; pos < line.size() && (quoted || line[pos] > L' '); ++pos) {
    if (line[pos] == L'"') {
      quoted = !quoted;
    } else {
      argument += line[pos];
    }
  }
  return argument;
}

}  // namespace

std::optional<std::wstring> FirstArgument(std::wstring_view command_line) {
  std::size_t pos = 0;
  if (!NextArgument(command_line, pos)) return std::nullopt;  // the program
  return NextArgument(command_line, pos);
}

}  // namespace tindrel::win32
