// Starting entries and typed text, and recording each visit so that what is
// started often rises in later searches. Every start goes through the shell
// port as one call (verb, file, parameters, working folder, show state).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "index/file_data.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/registry_reader.h"
#include "platform/shell.h"
#include "search/browsers.h"
#include "search/search_engine_url.h"

namespace tindrel::search {

// The keyboard state at the start; only Ctrl matters.
enum TShiftFlag : std::uint8_t { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using TShiftState = std::uint8_t;

// What the store does for a launch.
class ILaunchStore {
 public:
  virtual ~ILaunchStore() = default;
  // Writes every field of the entry to its row (FileId).
  virtual void Update(index::TFileData& AFileData) = 0;
  // Records one visit of AStr of kind AFileType, storing it when new.
  virtual void UpdateOne(std::string_view AStr, index::TFileType AFileType) = 0;
  // Removes every row with this path, whatever its kind.
  virtual void DeleteAFile(std::string_view APath) = 0;
};

// The settings a launch reads, at the time of the launch.
class ILaunchSettings {
 public:
  virtual ~ILaunchSettings() = default;
  virtual std::string SearchEngine() const = 0;
  virtual settings::TServiceHosts SearchEngineHosts() const = 0;
};

// What the window does after a launch.
enum class TExecResult {
  Visited,   // started (or counted as started) and recorded: hide the window
  Ignored,   // nothing started, nothing recorded: the window stays
  Vanished,  // the file or folder is gone and its rows were removed: refill the list
};

// What starts entries and typed text, as the launcher window asks for it.
class IEntryLauncher {
 public:
  virtual ~IEntryLauncher() = default;

  // Starts the entry by its kind. For kinds other than files and folders
  // the visit is written into AFileData (VisitTime, VisitCount, Hot) and
  // stored; the caller keeps ownership of AFileData. A start the shell
  // refuses records no visit.
  virtual TExecResult Exec(index::TFileData& AFileData, TShiftState Shift) = 0;

  // Enter with no row selected: starts the typed text as a folder or file,
  // an e-mail address, a web address, a command or search keywords (the
  // first that fits) and records it. Empty text does nothing.
  virtual TExecResult ExecText(std::string_view AText, TShiftState Shift) = 0;

  // The installed browsers, read on first use.
  virtual const TBrowserList& Browsers() = 0;

  // Opens the web address entry in the browser of that index, which the
  // entry then keeps (FileParam), and records the visit. Ignored for an
  // index out of range or a start the shell refuses.
  virtual TExecResult ExecInBrowser(index::TFileData& AFileData, std::size_t browser) = 0;
};

class TLauncher final : public IEntryLauncher {
 public:
  TLauncher(platform::IShell& shell, const platform::IFileSystem& files, ILaunchStore& store,
            const ILaunchSettings& settings, const platform::IRegistryReader& registry, const platform::IClock& clock);

  TExecResult Exec(index::TFileData& AFileData, TShiftState Shift) override;
  TExecResult ExecText(std::string_view AText, TShiftState Shift) override;
  // Read from the registry on first use.
  const TBrowserList& Browsers() override;
  TExecResult ExecInBrowser(index::TFileData& AFileData, std::size_t browser) override;
  void FreeBrowsers() { browsers_.reset(); }

 private:
  void RecordVisit(index::TFileData& entry);
  // Starts an existing file or folder: whether the shell started it, or
  // none when the path is neither.
  std::optional<bool> StartPath(const std::string& path, TShiftState Shift);
  // Whether the shell started it.
  bool Start(std::string verb, std::string file, std::string parameters = {}, std::string directory = {});

  platform::IShell& shell_;
  const platform::IFileSystem& files_;
  ILaunchStore& store_;
  const ILaunchSettings& settings_;
  const platform::IRegistryReader& registry_;
  const platform::IClock& clock_;
  std::optional<TBrowserList> browsers_;
};

// The working folder for starting a file: the text before its last
// backslash, or the drive root with its backslash for a file in a root.
std::string WorkingFolderOf(std::string_view path);

}  // namespace tindrel::search
