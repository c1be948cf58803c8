// Typing into the launcher window over an index of 1,000,000 entries, with
// the rows of each result read from the SQLite store by id as the program
// does: the time from each WM_CHAR posted to the edit line until the list
// is refilled and painted, one key at a time, for queries of 10 characters.
//
// Before that, what keeping the search in step with another process costs:
// the full load of every row into the search (start-up, or a reload), the
// row count, and the refresh after another connection added a row (the
// command-line add) or also removed one (which reloads everything).
//
// Run (in a display): window_typing_bench [folder]. The database is built
// once in `folder` (default: the temporary folder, "tindrel-typing-bench")
// and reused by later runs.
#include "app/entry_search.h"
#include "app/index_sync.h"
#include "entry_generator.h"
#include "index/file_store.h"
#include "search/search_index.h"
#include "win32/file_system.h"
#include "win32/handles.h"
#include "win32/main_window.h"
#include "win32/shortcut_reader.h"
#include "win32/system_clock.h"
#include "window_bench_support.h"
#include "window_fakes.h"

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace tindrel;
using bench::Clock;
using bench::MsSince;

constexpr std::int32_t kEntries = 1'000'000;
constexpr std::int32_t kBatch = 100'000;

class TStoreRows final : public search::IFileRows {
 public:
  explicit TStoreRows(index::TFileStore& store) : store_(store) {}
  std::optional<index::TFileData> GetById(std::int32_t file_id) override { return store_.GetById(file_id); }

 private:
  index::TFileStore& store_;
};

void BuildIfMissing(index::TFileStore& store) {
  if (store.Count() >= kEntries) return;
  std::printf("building the index of %d entries (once)...\n", kEntries);
  const auto start = Clock::now();
  bench::TEntryGenerator generator(20240601);
  bench::StoreGenerated(store, generator, kEntries, kBatch);
  std::printf("built in %.1f s\n", MsSince(start) / 1000.0);
}

index::TFileData Added(std::string name) {
  index::TFileData entry;
  entry.FileName = std::move(name);
  entry.FileType = index::ftCommand;
  return entry;
}

}  // namespace

int main(int argc, char** argv) {
  win32::ComApartment apartment;
  const std::filesystem::path folder =
      argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path() / "tindrel-typing-bench";
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "Tindrel.db";
  win32::TSystemClock clock;
  win32::TShortcutReader shortcuts;
  index::TFileStore store(file, clock, shortcuts);
  store.SyncDb();
  BuildIfMissing(store);

  // -- Keeping the search in step --
  search::TSearchIndex index;
  std::vector<double> loads;
  for (int run = 0; run < 3; ++run) {
    const auto start = Clock::now();
    app::TIndexSync sync(store, index);
    loads.push_back(MsSince(start));
  }
  std::printf("rows in the index: %zu\n", index.Size());
  bench::PrintTimes("full load into the search", loads);

  app::TIndexSync sync(store, index);
  std::vector<double> counts;
  for (int run = 0; run < 5; ++run) {
    const auto start = Clock::now();
    store.Count();
    counts.push_back(MsSince(start));
  }
  bench::PrintTimes("row count", counts);

  index::TFileStore other(file, clock, shortcuts);  // the command-line add
  std::vector<double> unchanged;
  std::vector<double> added;
  for (int run = 0; run < 5; ++run) {
    auto start = Clock::now();
    sync.Refresh();
    unchanged.push_back(MsSince(start));
    index::TFileData entry = Added("typing bench added " + std::to_string(run));
    other.Insert(entry);
    start = Clock::now();
    if (sync.Refresh() != app::TIndexSync::TRefresh::Added) std::printf("the added row was not seen\n");
    added.push_back(MsSince(start));
  }
  // The count alone once another connection wrote, which empties this
  // connection's page cache.
  std::vector<double> counts_after_write;
  for (int run = 0; run < 5; ++run) {
    index::TFileData entry = Added("typing bench counted " + std::to_string(run));
    other.Insert(entry);
    const auto start = Clock::now();
    store.Count();
    counts_after_write.push_back(MsSince(start));
    sync.Refresh();
  }
  bench::PrintTimes("row count after a write elsewhere", counts_after_write);
  bench::PrintTimes("refresh, nothing changed", unchanged);
  bench::PrintTimes("refresh after one row added", added);
  {
    // Another process removed rows: everything is read again.
    other.DeleteByType(index::ftCommand);
    const auto start = Clock::now();
    if (sync.Refresh() != app::TIndexSync::TRefresh::Reloaded) std::printf("the removal was not seen\n");
    bench::PrintTimes("refresh after rows removed", {MsSince(start)});
  }

  // -- Typing --
  TStoreRows rows(store);
  win32::TFileSystem files;
  tindrel::app::TEntrySearch search(index, rows, files);
  // Only the search matters here; the rest of the window's collaborators are stand-ins.
  win32::testing::FakeParts parts;
  win32::TFormMain form(::GetModuleHandleW(nullptr),
                        win32::TFormMainServices{search, parts.store, parts.launcher, parts.settings, files});
  form.SetTrimAfterHide(false);
  form.edChange();
  form.ShowSelf();
  const HWND window = form.handle();
  const HWND edit = form.EditHandle();
  const HWND list = form.ListHandle();
  bench::PumpUntilSettled(window, list, [] { return true; });

  // Ten characters each: common and rare words, two words, no match, pinyin
  // initials, a name with digits.
  const std::vector<std::wstring> queries = {
      L"report 201", L"setup help", L"budget q3 ", L"jsb wdgz x", L"zzqqxxjjvv", L"photo 2011",
      L"windows up", L"readme.txt", L"mus albm 1", L"tax receip", L"jh bg 2020", L"chrome.exe",
  };
  std::vector<double> keys;
  std::vector<double> first_keys;
  for (int round = 0; round < 3; ++round) {
    for (const std::wstring& query : queries) {
      ::SetWindowTextW(edit, L"");
      bench::PumpUntilSettled(window, list, [] { return true; });
      for (size_t i = 0; i < query.size(); ++i) {
        const auto start = Clock::now();
        ::PostMessageW(edit, WM_CHAR, query[i], 1);
        const size_t length = i + 1;
        bench::PumpUntilSettled(window, list,
                                [&] { return static_cast<size_t>(::GetWindowTextLengthW(edit)) == length; });
        const double ms = MsSince(start);
        keys.push_back(ms);
        if (i == 0) first_keys.push_back(ms);
      }
    }
  }
  bench::PrintTimes("key to list painted, every key", keys);
  bench::PrintTimes("key to list painted, first key", first_keys);
  return 0;
}
