#include "win32/file_system.h"

#include <windows.h>

#include "win32/file_paths.h"
#include "win32/handles.h"
#include "win32/wide.h"

namespace tindrel::win32 {
namespace {

// The attributes of `path`, INVALID_FILE_ATTRIBUTES when it does not exist
// or cannot be reached (either way, there is nothing to start or list).
DWORD Attributes(std::string_view path) {
  if (path.empty()) return INVALID_FILE_ATTRIBUTES;
  return ::GetFileAttributesW(ExtendedLengthPath(Widen(path)).c_str());
}

}  // namespace

bool TFileSystem::FileExists(std::string_view path) const {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool TFileSystem::DirectoryExists(std::string_view path) const {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::vector<platform::TDirEntry> TFileSystem::FindFiles(std::string_view pattern) const {
  std::vector<platform::TDirEntry> found;
  WIN32_FIND_DATAW data{};
  // FindExInfoBasic: the short 8.3 names are not needed. Hidden and system
  // entries are reported like every other.
  UniqueFind find{::FindFirstFileExW(ExtendedLengthPath(Widen(pattern)).c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH)};
  // No match, no such folder, no access: an empty listing.
  if (!find) return found;
  do {
    found.push_back({Narrow(data.cFileName), (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                     (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0});
  } while (::FindNextFileW(find.get(), &data));
  // FindNextFileW ends with ERROR_NO_MORE_FILES; any other failure ends the
  // listing early with what was read.
  return found;
}

}  // namespace tindrel::win32
