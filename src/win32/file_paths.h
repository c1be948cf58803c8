// Paths the system knows: a path made full, and the program's own folder.
#pragma once

#include <filesystem>
#include <string>

namespace tindrel::win32 {

// The full form of a path, relative to the current folder; empty when the
// system cannot form it.
std::wstring FullPathName(const std::wstring& path);

// The form of an absolute path that the file functions take beyond the
// classic 260 characters: "\\?\d:\..." and "\\?\UNC\server\share\...".
// Paths the system must still normalise (relative ones, "/" separators, "."
// and ".." parts) and paths already in that form come back unchanged.
std::wstring ExtendedLengthPath(std::wstring_view path);

// The running program file.
std::filesystem::path ProgramFile();

// The folder of the running program file, where Tindrel.db lives.
std::filesystem::path ProgramFolder();

}  // namespace tindrel::win32
