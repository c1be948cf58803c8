// The resident program: builds the subsystems, wires them into the main
// window in one place and runs the start-up and shut-down sequences in their
// order. A step that throws is reported through the exception report; the
// steps after it do not run and the program stays up with what was set up.
#pragma once

#include "search/incremental_search.h"
#include "search/search_index.h"
#include "settings/config_store.h"
#include "settings/settings.h"
#include "settings/utility.h"
#include "win32/ansi_code_page.h"
#include "win32/entry_search.h"
#include "win32/exception_trace.h"
#include "win32/file_system.h"
#include "win32/file_version.h"
#include "win32/handles.h"
#include "win32/icon_thread.h"
#include "win32/keyboard_layout.h"
#include "win32/main_window.h"
#include "win32/system_info.h"

#include <windows.h>

#include <filesystem>
#include <memory>
#include <optional>

namespace tindrel::app {

// The window's view of the settings: TSettings in memory, written through
// the settings file.
class TWindowSettings : public win32::IWindowSettings {
 public:
  TWindowSettings(settings::TSettings& values, std::optional<settings::TConfigStore>& store,
                  std::optional<settings::TUtility>& utility, const platform::IKeyboardLayout& layout)
      : values_(values), store_(store), utility_(utility), layout_(layout) {}

  bool Flag(win32::TSettingFlag flag) const override;
  void SetFlag(win32::TSettingFlag flag, bool value) override;
  std::string SearchEngine() const override { return values_.SearchEngine; }
  void SetSearchEngine(std::string_view engine) override { values_.SearchEngine = engine; }
  std::int32_t LanguageId() const override { return values_.LanguageId; }
  void SetLanguageId(std::int32_t language_id) override;
  std::uint16_t HotKey() const override { return values_.HotKey; }
  void SaveConfig() override;

 private:
  bool& FlagField(win32::TSettingFlag flag) const;

  settings::TSettings& values_;
  std::optional<settings::TConfigStore>& store_;
  std::optional<settings::TUtility>& utility_;
  const platform::IKeyboardLayout& layout_;
};

// The rows of the search results. The index store is not part of the
// program yet: until it is, the search index stays empty and no row is
// stored, so typed words list nothing while folder paths are browsed.
class TNoStoredRows final : public search::IFileRows {
 public:
  std::optional<index::TFileData> GetById(std::int32_t) override { return std::nullopt; }
};

class TApplication {
 public:
  explicit TApplication(HINSTANCE instance);
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;
  ~TApplication();

  // The start-up sequence after the window exists.
  void Start();
  // The message loop; then the shut-down sequence. Returns the exit code.
  int Run();

  win32::TFormMain& Form() noexcept { return *form_; }

 private:
  win32::TFormMainServices Services();
  std::string GetString(std::string_view key) const;
  std::wstring SupportEmail() const;
  void Stop();

  std::filesystem::path program_;
  win32::ComApartment apartment_;
  win32::TExceptionTracking tracking_;  // start-up step 1; off last at shut-down
  win32::TWin32AnsiCodePage ansi_;
  win32::TWin32SystemInfo system_;
  win32::TWin32KeyboardLayout layout_;
  win32::TWin32FileVersion file_version_;

  std::optional<settings::TConfigStore> config_;
  settings::TSettings settings_;
  std::optional<settings::TUtility> utility_;
  TWindowSettings window_settings_{settings_, config_, utility_, layout_};

  win32::TFileSystem files_;
  search::TSearchIndex search_index_;
  TNoStoredRows rows_;
  win32::TEntrySearch search_{search_index_, rows_, files_};

  std::unique_ptr<win32::TFormMain> form_;
  // Start-up step 16; stopped first at shut-down, before anything it reaches goes.
  std::optional<win32::TIconThread> icon_thread_;
};

}  // namespace tindrel::app
