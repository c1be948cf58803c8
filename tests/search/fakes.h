// In-memory stand-ins for the ports and the store, recording what they are
// asked.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/registry_reader.h"
#include "platform/shell.h"
#include "search/launcher.h"

namespace tindrel::search::testing {

// Starts nothing. Each call is kept in order, so a test can check what would have been run.
class RecordingShell final : public platform::IShell {
 public:
  bool Execute(const platform::TShellCall& call) override {
    // Recorded before the result is decided, so a refused start shows up in calls too.
    calls.push_back(call);
    return !refuse;
  }
  std::vector<platform::TShellCall> calls;
  bool refuse = false;  // every start fails, as for a program that is gone
};

// Files and folders by path as given (no case folding, no normalisation).
class FakeFileSystem final : public platform::IFileSystem {
 public:
  // The set lookup is exact: another case, or a trailing backslash more or less, is a different
  // path.
  bool FileExists(std::string_view path) const override { return file_paths.contains(std::string(path)); }
  bool DirectoryExists(std::string_view path) const override { return folders.contains(std::string(path)); }
  std::vector<platform::TDirEntry> FindFiles(std::string_view pattern) const override {
    // Every request is noted, also one without a listing, so a test can check the pattern used or
    // that no search took place.
    patterns.emplace_back(pattern);
    const auto it = listings.find(std::string(pattern));
    // An unknown pattern gives an empty list, the same as a folder in which nothing matches.
    return it == listings.end() ? std::vector<platform::TDirEntry>{} : it->second;
  }

  std::set<std::string> file_paths;
  std::set<std::string> folders;
  std::map<std::string, std::vector<platform::TDirEntry>> listings;  // by pattern
  // Mutable because FindFiles is const in the interface but still has to record.
  mutable std::vector<std::string> patterns;
};

// Subkeys and default values are two separate maps: storing a value does not make its key appear
// in SubKeyNames, so a test has to fill both. A missing entry gives nullopt, which differs from a
// stored empty list or string.
class FakeRegistry final : public platform::IRegistryReader {
 public:
  using Key = std::pair<platform::RegistryRoot, std::string>;
  std::optional<std::vector<std::string>> SubKeyNames(platform::RegistryRoot root, std::string_view path) const override {
    const auto it = subkeys.find({root, std::string(path)});
    if (it == subkeys.end()) return std::nullopt;
    return it->second;
  }
  std::optional<std::string> DefaultValue(platform::RegistryRoot root, std::string_view path) const override {
    const auto it = values.find({root, std::string(path)});
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  std::map<Key, std::vector<std::string>> subkeys;
  std::map<Key, std::string> values;
};

class FixedClock final : public platform::IClock {
 public:
  double Now() const override { return now; }
  // Days, with the time of day as the fraction, so .5 is noon. A test may assign another moment.
  double now = 39510.5;  // 2008-03-03 12:00
};

// Keeps a copy of each argument, one list per method, so the order of calls is known within a
// method but not between methods.
class RecordingStore final : public ILaunchStore {
 public:
  // The reference is not const, but this fake leaves the caller's entry unchanged.
  void Update(index::TFileData& AFileData) override { updated.push_back(AFileData); }
  void UpdateOne(std::string_view AStr, index::TFileType AFileType) override {
    update_one.emplace_back(std::string(AStr), AFileType);
  }
  void DeleteAFile(std::string_view APath) override { deleted.emplace_back(APath); }

  std::vector<index::TFileData> updated;
  std::vector<std::pair<std::string, index::TFileType>> update_one;
  std::vector<std::string> deleted;
};

// Returns its public fields at each call, so a test can change the engine or hosts between two
// calls.
class FixedSettings final : public ILaunchSettings {
 public:
  std::string SearchEngine() const override { return engine; }
  settings::TServiceHosts SearchEngineHosts() const override { return hosts; }
  std::string engine = "Google";
  settings::TServiceHosts hosts;
};

}  // namespace tindrel::search::testing
