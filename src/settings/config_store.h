// The settings file `Tindrel.xml` and typed access to its keys.
//
// The file is read once, when the store is made; reads and writes then work
// on the tree in memory and only Flush writes the file. Key names match
// without regard to case. A read never fails: a missing key gives the
// caller's default, text that does not convert gives the kind's fallback
// (config_values.h).
//
// The user's file is never lost or overwritten by accident:
// - a file marked read-only when it is read is never written;
// - a file that is not a well-formed settings file is renamed aside (to
//   "Tindrel.broken.xml" beside it, or "Tindrel.broken.2.xml" and so on when
//   that name is taken) and the store starts empty; if it cannot be renamed,
//   the store does not write either;
// - a file that exists but cannot be read is not written;
// - Flush writes a complete new file beside the old one and then puts it in
//   its place, so a failure midway leaves the old file whole. Failures of
//   Flush are swallowed: the settings stay in memory.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ansi_code_page.h"
#include "platform/keyboard_layout.h"
#include "settings/config_document.h"
#include "settings/hot_key_text.h"

namespace tindrel::settings {

inline constexpr std::string_view kConfigFileName = "Tindrel.xml";

class TConfigStore {
 public:
  // Reads `file`. `ansi` must outlive the store.
  TConfigStore(std::filesystem::path file, const platform::IAnsiCodePage& ansi);

  const std::filesystem::path& File() const { return file_; }

  // True when writes and flushes are skipped (see above).
  bool ReadOnly() const { return read_only_; }

  // Where a file that was not well-formed was put, when it was.
  const std::optional<std::filesystem::path>& BrokenFileKeptAs() const { return broken_kept_as_; }

  bool HasKey(std::string_view key) const { return document_.Find(key) != nullptr; }

  std::string ReadString(std::string_view key, std::string_view fallback) const;
  bool ReadBoolean(std::string_view key, bool fallback) const;
  std::int32_t ReadInteger(std::string_view key, std::int32_t fallback) const;
  std::chrono::sys_days ReadDate(std::string_view key, std::chrono::sys_days fallback) const;
  TShortCut ReadShortCut(std::string_view key, TShortCut fallback, const platform::IKeyboardLayout& layout) const;

  void WriteString(std::string_view key, std::string_view value);
  void WriteBoolean(std::string_view key, bool value);
  void WriteInteger(std::string_view key, std::int32_t value);
  void WriteDate(std::string_view key, std::chrono::sys_days value);
  void WriteShortCut(std::string_view key, TShortCut value, const platform::IKeyboardLayout& layout);

  // Writes the whole tree to the file (see above). Returns whether the file
  // was written (not when read-only, nor when it could not be replaced).
  bool Flush();

  // What Flush writes.
  std::string Text() const { return document_.Serialize(); }

 private:
  void Load();
  void KeepBrokenFile();

  std::filesystem::path file_;
  const platform::IAnsiCodePage& ansi_;
  TConfigDocument document_;
  bool read_only_ = false;
  std::optional<std::filesystem::path> broken_kept_as_;
};

}  // namespace tindrel::settings
