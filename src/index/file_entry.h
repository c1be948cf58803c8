// Building an index entry from a file or folder path.
#pragma once

#include "index/file_data.h"
#include "platform/shortcut_reader.h"

#include <string_view>

namespace tindrel::index {

// The entry of a path: FileName, FilePath and FileExt; the kind stays ftInner
// and the visit fields zero, FullName empty.
//   d:\music\      -> FilePath d:\music, FileName music
//   d:\            -> FilePath d:, FileName ""
//   x\Notepad.lnk  -> FileName "Notepad.lnk - notepad.exe" (the target's file name)
//   x\Site.url     -> FileName "Site.url - https://example.org/" (the whole address)
// A shortcut keeps its path unchanged; one whose target cannot be read gets
// an empty target part ("Broken.lnk - ").
TFileData GetFileData(std::string_view APath, const platform::IShortcutReader& shortcuts);

}  // namespace tindrel::index
