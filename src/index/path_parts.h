// Path pieces as the index takes them apart. Paths are Windows paths in
// UTF-8; only "\" and ":" separate (a "/" is part of a name).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tindrel::index {

// The text after the last "\" or ":" (the whole path when there is neither).
std::string_view ExtractFileName(std::string_view path);

// The extension of the path's file name, from its last "." with the dot,
// spelled as in the path; "" when the file name has no dot.
std::string_view ExtractFileExt(std::string_view path);

// The path without one trailing backslash, if it has one.
std::string_view RemoveTrailingBackslash(std::string_view path);

// The bounds of the rows at or below a folder, on the folded paths the index
// keeps beside the paths: the folder's own key, and the range [below, past)
// that holds exactly the keys of the paths below it ("]" follows "\" in
// binary order, so d:\tools2 is not below d:\tools).
struct TFolderKeys {
  std::string key;
  std::string below;  // key + "\"
  std::string past;   // key + "]"
};
TFolderKeys FolderKeys(std::string_view folder);

// A full path as the index stores it: "\\?\C:\x" and "\\.\C:\x" become
// "C:\x", "\\?\UNC\server\share" becomes "\\server\share", so one file has
// one path. None for what is no file: a device (C:\con, NUL, COM1, also
// with an extension; \\.\C: the volume) or another namespace (\\?\Volume{…}).
std::optional<std::string> ToPlainPath(std::string_view full_path);

}  // namespace tindrel::index
