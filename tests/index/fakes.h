// In-memory stand-ins for the store's collaborators.
#pragma once

#include "index/change_listener.h"
#include "index/file_store.h"
#include "index/full_name.h"
#include "index/visit_time.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/shortcut_reader.h"
#include "text/utf.h"

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <variant>
#include <vector>

namespace tindrel::index::testing {

class FakeClock : public platform::IClock {
 public:
  // Fixed, so that stored visit times can be compared exactly; a test moves time by assigning to
  // it.
  double now = MakeVisitTime(2024, 3, 5, 14, 5, 9);
  double Now() const override { return now; }
};

class FakeShortcutReader : public platform::IShortcutReader {
 public:
  std::map<std::string, std::string> targets;
  std::string ReadShortcutTarget(std::string_view path) const override {
    const auto it = targets.find(std::string(path));
    // A path without an entry gives an empty target, not an error.
    return it == targets.end() ? std::string() : it->second;
  }
};

// Spells the few Chinese characters the tests use, one syllable each.
inline TSpellCodes FakeSpell(std::string_view name) {
  // The transparent comparator std::less<> lets find take a piece of the name as a string_view
  // without building a string.
  static const std::map<std::string, std::string, std::less<>> kSyllables = {
      {"记", "ji"}, {"事", "shi"}, {"本", "ben"}, {"工", "gong"}, {"具", "ju"}, {"音", "yin"}, {"乐", "yue"}};
  TSpellCodes codes;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t start = i;
    // Moves i past one character, so start to i spans its bytes. For 记事本.exe the loop finds ji,
    // shi and ben, giving full "jishiben" and initials "jsb"; the characters of .exe are not in
    // the table and add nothing.
    text::DecodeUtf8(name, i);
    const auto it = kSyllables.find(name.substr(start, i - start));
    if (it != kSyllables.end()) {
      codes.full += it->second;
      codes.initials += it->second.front();
    }
  }
  return codes;
}

// Keeps the notifications in the order they came. The defaulted comparisons let a test compare a
// whole event, row contents included.
struct RecordingListener : IFileChangeListener {
  struct Stored {
    TFileData entry;
    friend bool operator==(const Stored&, const Stored&) = default;
  };
  struct Deleted {
    std::int32_t id;
    friend bool operator==(const Deleted&, const Deleted&) = default;
  };
  struct Divided {
    double divisor;
    friend bool operator==(const Divided&, const Divided&) = default;
  };
  using Event = std::variant<Stored, Deleted, Divided>;
  std::vector<Event> events;

  // Built in place: moving a whole event in has GCC 12 at -O3 warn of the
  // union it moves through.
  void RowStored(const TFileData& entry) override { events.emplace_back(std::in_place_type<Stored>, Stored{entry}); }
  void RowDeleted(std::int32_t file_id) override { events.emplace_back(std::in_place_type<Deleted>, Deleted{file_id}); }
  void HotDivided(double divisor) override { events.emplace_back(std::in_place_type<Divided>, Divided{divisor}); }
};

class FakeRegistry : public platform::IRegistry {
 public:
  std::map<std::string, std::string> values;  // "root|key|name" -> value
  bool writable = true;
  bool AddStringValueIfMissing(platform::RegistryRoot root, std::string_view key, std::string_view name,
                               std::string_view value) override {
    if (!writable) return false;
    // Builds ids such as "HKLM|key|name"; a root other than LocalMachine is filed under HKCU.
    const std::string id = std::string(root == platform::RegistryRoot::LocalMachine ? "HKLM" : "HKCU") + "|" +
                           std::string(key) + "|" + std::string(name);
    // try_emplace leaves a value that is already there as it is, and the call still reports
    // success.
    values.try_emplace(id, value);
    return true;
  }
};

class FakeDecayMark : public IHotDecayMark {
 public:
  double mark = 0;
  // Counts the writes, so a test can tell a mark written again with the same date from one left
  // alone.
  int writes = 0;
  double LastAdjustTime() const override { return mark; }
  void SetLastAdjustTime(double date) override {
    mark = date;
    ++writes;
  }
};

// A folder of its own under the system's temporary folder, removed at the end.
class TempFolder {
 public:
  TempFolder() {
    // Random names keep test processes that run at the same time out of each other's folders.
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / ("tindrel-index-" + std::to_string(random()) + "-" +
                                                      std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  // The destructor deletes the folder, so a copy would delete it while the other object still uses
  // it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    // With an error code argument remove_all reports a file it cannot delete there instead of
    // throwing, which in a destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace tindrel::index::testing
