/*
 * Cuts Windows paths by looking at their text alone, without asking the file system. The extension
 * is sought in what ExtractFileName returns, and ToPlainPath uses the same cutting to find the
 * name it checks against the device names. The functions returning views point into the caller's
 * path, which must outlive them.
 */
#include "index/path_parts.h"

#include "text/case_fold.h"

#include <array>

namespace tindrel::index {

std::string_view ExtractFileName(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\:");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string_view ExtractFileExt(std::string_view path) {
  const std::string_view name = ExtractFileName(path);
  // Searching the name alone keeps a folder's dot out: d:\v1.2\readme has no extension, while
  // a.tar.gz has ".gz".
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

std::string_view RemoveTrailingBackslash(std::string_view path) {
  if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return path;
}

TFolderKeys FolderKeys(std::string_view folder) {
  TFolderKeys keys{text::FoldCase(folder), {}, {}};
  keys.below = keys.key + '\\';
  keys.past = keys.key + ']';
  return keys;
}

namespace {

bool IsDriveRoot(std::string_view path) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  return path.size() >= 3 && letter(path[0]) && path[1] == ':' && path[2] == '\\';
}

// Names Windows keeps for devices in every folder, whatever follows a dot.
bool IsDeviceName(std::string_view name) {
  // The name is cut at its first dot, so "NUL.tar.gz" is tested as "nul"; the loop below turns the
  // "con " of "con .txt" into "con".
  std::string base = text::FoldCase(name.substr(0, name.find('.')));
  while (!base.empty() && (base.back() == ' ' || base.back() == '.')) base.pop_back();
  static constexpr std::array<std::string_view, 6> kDevices = {"con", "prn", "aux", "nul", "conin$", "conout$"};
  for (const std::string_view device : kDevices) {
    if (base == device) return true;
  }
  // A digit is one byte and a superscript two in UTF-8, so "com1" has 4 bytes and "com¹" 5.
  if (base.size() != 4 && base.size() != 5) return false;
  const std::string_view prefix = std::string_view(base).substr(0, 3);
  const std::string_view number = std::string_view(base).substr(3);
  const bool numbered = (number.size() == 1 && number[0] >= '0' && number[0] <= '9') ||
                        number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";  // ¹ ² ³
  return numbered && (prefix == "com" || prefix == "lpt");
}

}  // namespace

std::optional<std::string> ToPlainPath(std::string_view full_path) {
  std::string plain;
  // This prefix also begins with \\?\, so it has to be tested first; the next branch would refuse
  // it for lack of a drive.
  if (full_path.starts_with("\\\\?\\UNC\\")) {
    plain = "\\\\" + std::string(full_path.substr(8));
  } else if (full_path.starts_with("\\\\?\\") || full_path.starts_with("\\\\.\\")) {
    const std::string_view rest = full_path.substr(4);
    if (!IsDriveRoot(rest)) return std::nullopt;
    plain = rest;
  } else {
    plain = full_path;
  }
  // What is left in a namespace of its own (\\?\UNC\?\…) names no file.
  if (plain.starts_with("\\\\?\\") || plain.starts_with("\\\\.\\")) return std::nullopt;
  if (IsDeviceName(ExtractFileName(RemoveTrailingBackslash(plain)))) return std::nullopt;
  return plain;
}

}  // namespace tindrel::index
