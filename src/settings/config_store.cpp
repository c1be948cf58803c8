/*
 * Holds the settings file as a document in memory and converts typed values to and from its text.
 * Typed reads and writes pass through ReadString and WriteString, where the code page is applied.
 * Load and KeepBrokenFile decide whether the store is read-only, and that flag then stops both
 * writes and Flush.
 */
#include "settings/config_store.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "settings/config_values.h"
#include "text/keep_aside.h"

namespace tindrel::settings {
namespace fs = std::filesystem;

TConfigStore::TConfigStore(fs::path file, const platform::IAnsiCodePage& ansi) : file_(std::move(file)), ansi_(ansi) {
  Load();
}

void TConfigStore::Load() {
  std::error_code ec;
  const fs::file_status status = fs::status(file_, ec);
  if (!fs::exists(status)) return;  // a new installation
  // A write-protected file is still loaded below, so its values can be read.
  read_only_ = (status.permissions() & fs::perms::owner_write) == fs::perms::none;

  std::string bytes;
  {
    // Closed before anything else happens to the file: Windows cannot rename
    // an open file.
    std::ifstream in(file_, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
      // It is there but we cannot see what it holds: leave it alone.
      read_only_ = true;
      return;
    }
  }
  if (bytes.empty()) return;  // holds nothing to keep

  if (std::optional<TConfigDocument> document = TConfigDocument::Parse(bytes)) {
    document_ = std::move(*document);
  } else {
    KeepBrokenFile();
  }
}

void TConfigStore::KeepBrokenFile() {
  broken_kept_as_ = text::KeepAside(file_);
  if (!broken_kept_as_) read_only_ = true;  // never overwrite what we could not put aside
}

std::string TConfigStore::ReadString(std::string_view key, std::string_view fallback) const {
  const TConfigElement* element = document_.Find(key);
  // Only a missing element gives the fallback; one that is present but empty gives an empty
  // string.
  if (element == nullptr) return std::string(fallback);
  return DecodeConfigText(element->text, document_.RawEncoding(), ansi_);
}

bool TConfigStore::ReadBoolean(std::string_view key, bool fallback) const {
  // The key is checked first because converting the empty text of a missing key would hide the
  // caller's fallback.
  return HasKey(key) ? TextToBool(ReadString(key, {})) : fallback;
}

std::int32_t TConfigStore::ReadInteger(std::string_view key, std::int32_t fallback) const {
  return HasKey(key) ? TextToInteger(ReadString(key, {})) : fallback;
}

std::chrono::sys_days TConfigStore::ReadDate(std::string_view key, std::chrono::sys_days fallback) const {
  // Here text that is not a date gives the caller's fallback as well.
  return HasKey(key) ? TextToDate(ReadString(key, {})).value_or(fallback) : fallback;
}

TShortCut TConfigStore::ReadShortCut(std::string_view key, TShortCut fallback,
                                     const platform::IKeyboardLayout& layout) const {
  return HasKey(key) ? TextToShortCut(ReadString(key, {}), layout) : fallback;
}

void TConfigStore::WriteString(std::string_view key, std::string_view value) {
  // The tree is left unchanged too, so later reads return the old value.
  if (read_only_) return;
  // The encoded text is plain ASCII, with references for everything else, so it reads back the
  // same whichever raw encoding the document has.
  document_.SetText(key, EncodeConfigText(value, ansi_));
}

void TConfigStore::WriteBoolean(std::string_view key, bool value) { WriteString(key, BoolToText(value)); }

void TConfigStore::WriteInteger(std::string_view key, std::int32_t value) { WriteString(key, IntegerToText(value)); }

void TConfigStore::WriteDate(std::string_view key, std::chrono::sys_days value) {
  WriteString(key, DateToText(value));
}

void TConfigStore::WriteShortCut(std::string_view key, TShortCut value, const platform::IKeyboardLayout& layout) {
  WriteString(key, ShortCutToText(value, layout));
}

bool TConfigStore::Flush() {
  if (read_only_) return false;
  const std::string text = document_.Serialize();
  // Gives "Tindrel.xml.tmp" for "Tindrel.xml", in the same directory, so the rename below need not
  // cross volumes.
  fs::path temp = file_;
  temp += ".tmp";
  std::error_code ec;
  if (file_.has_parent_path()) {
    fs::create_directories(file_.parent_path(), ec);
    if (ec) return false;
  }
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing writes out what is still buffered, so the check after it also catches an error that
    // shows only then, such as a full disk.
    out.close();
    if (!out) {
      fs::remove(temp, ec);
      return false;
    }
  }
  // Replaces the old file in one step; until then it has not been touched.
  fs::rename(temp, file_, ec);
  if (!ec) return true;
  // Clears away the temporary file; the result is false whether or not that works.
  fs::remove(temp, ec);
  return false;
}

}  // namespace tindrel::settings
