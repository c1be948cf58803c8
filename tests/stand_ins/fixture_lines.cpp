/*
 * Loads a whole fixture file into memory, splits it into lines and drops blanks and comments; a
 * second function turns such a UTF-8 line into the wide text that Windows calls take. Splitting
 * waits until all is read, because a line may straddle two reads.
 */
#include "fixture_lines.h"

#include <windows.h>

namespace tindrel::stand_in {

std::vector<std::string> ReadFixtureLines(const std::wstring& file) {
  std::vector<std::string> lines;
  // Sharing read, write and delete lets a test edit or replace the fixture while it is open here.
  HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
  // A file that cannot be opened looks the same as an empty one.
  if (handle == INVALID_HANDLE_VALUE) return lines;
  std::string content;
  char buffer[65536];
  DWORD read = 0;
  while (::ReadFile(handle, buffer, sizeof buffer, &read, nullptr) && read > 0) content.append(buffer, read);
  ::CloseHandle(handle);
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(start, end - start);
    // Takes off the "\r" of a Windows line ending, before the blank check so that a bare "\r\n"
    // counts as blank.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] != '#') lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::wstring Utf8ToWide(const std::string& text) {
  // MultiByteToWideChar fails on a length of zero, so empty text is answered here.
  if (text.empty()) return {};
  // The first call only measures. The length is passed explicitly, so no terminating null is
  // counted.
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

}  // namespace tindrel::stand_in
