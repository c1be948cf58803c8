// tindrel.exe PATH: adds PATH to the index and ends, without a window.
// Explorer's Send To and context-menu commands start the program this way,
// also while another Tindrel process runs.
#pragma once

#include <string>

namespace tindrel::app {

// Opens (or creates) the index beside the program, brings it up to date, and
// adds the path as a manually added entry when it names an existing file or
// folder whose path is not stored yet. Returns whether a row was added. A
// relative path is taken from the current folder; an empty one adds nothing.
bool RunAddMode(const std::wstring& path);

}  // namespace tindrel::app
