// Paths the system knows: a path made full, and the program's own folder.
#pragma once

#include <filesystem>
#include <string>

namespace tindrel::win32 {

// The full form of a path, relative to the current folder; empty when the
// system cannot form it.
std::wstring FullPathName(const std::wstring& path);

// The running program file.
std::filesystem::path ProgramFile();

// The folder of the running program file, where Tindrel.db lives.
std::filesystem::path ProgramFolder();

}  // namespace tindrel::win32
