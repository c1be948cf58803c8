// Localized texts and the version helpers. One object, made by the main
// window at start-up, shared with the worker threads: GetString reads only the
// language (atomic) and constant data, so any thread may call it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/settings.h"

namespace tindrel::settings {

class TUtility {
 public:
  // `productVersion` is the program file's own (platform::IFileVersion);
  // `hosts` name the services in the lookup hints.
  TUtility(std::string productVersion, TServiceHosts hosts, std::int32_t languageId);

  // The main window sets this whenever its LanguageId setting changes.
  void SetLanguageId(std::int32_t languageId) { language_id_.store(languageId, std::memory_order_relaxed); }
  std::int32_t LanguageId() const { return language_id_.load(std::memory_order_relaxed); }

  const std::string& ProductVersion() const { return product_version_; }

  // The text of AKey in the current language: Simplified Chinese for 2052,
  // English for every other value. Keys are compared exactly; an unknown key
  // gives empty text.
  std::string GetString(std::string_view AKey) const;

  // Whether LastVer is newer than CurVer, comparing up to four dotted pieces
  // as integers. A CR or LF ends a piece; empty pieces are dropped. A piece
  // that is not an integer, where it is compared, makes the answer false.
  static bool CheckVersion(std::string_view LastVer, std::string_view CurVer);

 private:
  std::string product_version_;
  TServiceHosts hosts_;
  std::atomic<std::int32_t> language_id_;
};

}  // namespace tindrel::settings
