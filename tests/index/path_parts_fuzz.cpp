// The index's path handling on arbitrary text: taking a path apart, the
// plain form of a full path, and the key range of the rows below a folder.
// Input: a folder, a NUL byte, a path.
#include "index/path_parts.h"
#include "search/incremental_search.h"
#include "text/case_fold.h"
#include "text/utf.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// The count of characters, as the database counts them.
std::size_t Characters(std::string_view utf8) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < utf8.size(); ++count) tindrel::text::DecodeUtf8(utf8, i);
  return count;
}

// The text after the first `count` characters.
std::string_view AfterCharacters(std::string_view utf8, std::size_t count) {
  std::size_t i = 0;
  for (; count > 0 && i < utf8.size(); --count) tindrel::text::DecodeUtf8(utf8, i);
  return utf8.substr(i);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tindrel;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  if (nul == std::string_view::npos) return 0;
  // Text reaches the store as valid UTF-8 (malformed bytes become U+FFFD).
  const std::string folder = text::ToValidUtf8(input.substr(0, nul));
  const std::string path = text::ToValidUtf8(input.substr(nul + 1));

  const std::string_view name = index::ExtractFileName(path);
  Check(path.ends_with(name));
  Check(name.find_first_of("\\:") == std::string_view::npos);
  const std::string_view ext = index::ExtractFileExt(path);
  Check(name.ends_with(ext) && (ext.empty() || ext.front() == '.'));
  Check(path.starts_with(index::RemoveTrailingBackslash(path)));

  std::string dir, file;
  search::SplitPath(path, dir, file);
  Check(dir + file == path);

  if (const std::optional<std::string> plain = index::ToPlainPath(path)) {
    Check(!plain->starts_with("\\\\?\\") && !plain->starts_with("\\\\.\\"));
    Check(index::ToPlainPath(*plain) == plain);
  }

  // The key range selects exactly the folder and the paths below it.
  const index::TFolderKeys keys = index::FolderKeys(folder);
  const std::string path_key = text::FoldCase(path);
  const bool by_range = path_key == keys.key || (path_key >= keys.below && path_key < keys.past);
  const bool by_prefix = text::EqualsFoldCase(path, folder) || path_key.starts_with(keys.below);
  Check(by_range == by_prefix);
  // A move keeps the rest of each path by its count of characters; the key
  // must lose the same characters.
  if (by_range) {
    const std::size_t cut = Characters(keys.key);
    Check(cut == Characters(folder));
    Check(text::FoldCase(AfterCharacters(path, cut)) == AfterCharacters(path_key, cut));
  }
  return 0;
}
