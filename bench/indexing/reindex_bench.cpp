// The file index on a generated tree (bench/indexing/run makes it), under Wine:
//   (a) a bare recursive enumeration with FindFirstFileExW (FindExInfoBasic,
//       FIND_FIRST_EX_LARGE_FETCH), the floor any scan stands on;
//   (b) the full reindex of the same tree on its worker, with the rows it
//       wrote per second of write lock and the time the in-memory search
//       takes to follow the commit; then once more over the index it built;
//   then, with the tree watched, a burst of creates, renames and deletes made
//   by another process, and the time until the index agrees with the disk;
//   a flood of them (on Windows enough to overflow the change buffer; Wine
//   keeps every change until it is read, so there the reports keep up);
//   and a burst made while nothing is watched, with the first burst's folder
//   removed, after which the watch starts again and says its reports were
//   lost, as after an overflow: the time until the reconcile has brought
//   the index in line with the disk.
// Figures are printed side by side; compare them within one run only.
//
//   reindex_bench.exe <tree> <work folder> [<burst> <flood> [<lost> [<other rows>]]]
//       (operations; 10,000, 150,000 and 10,000; a count of 0 skips that
//       part and leaves the tree as it is; <other rows>, 0 unless given:
//       rows of another kind in the index before the first reindex, so that
//       the search follows a reindex within a larger index)
//   reindex_bench.exe burst <folder> <count>   (the outside process)
#include "app/index_sync.h"
#include "index/file_store.h"
#include "indexing/file_indexer.h"
#include "process_memory.h"
#include "search/search_index.h"
#include "text/case_fold.h"
#include "win32/file_system.h"
#include "win32/handles.h"
#include "win32/owner_queue.h"
#include "win32/shell_notify.h"
#include "win32/shortcut_reader.h"
#include "win32/system_clock.h"
#include "win32/wide.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace tindrel;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

struct NoSpecialFolders : platform::ISpecialFolders {
  std::string GetSpecialFolderPath(int) const override { return {}; }
};

// (a): files and folders below `dir`, the way the fastest plain walk goes.
void Enumerate(const std::wstring& dir, std::int64_t& files, std::int64_t& folders) {
  WIN32_FIND_DATAW data{};
  win32::UniqueFind find{::FindFirstFileExW((L"\\\\?\\" + dir + L"\\*").c_str(), FindExInfoBasic, &data,
                                            FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH)};
  if (!find) return;
  do {
    const std::wstring_view name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      ++folders;
      Enumerate(dir + L"\\" + data.cFileName, files, folders);
    } else {
      ++files;
    }
  } while (::FindNextFileW(find.get(), &data));
}

void PumpUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!done() && Clock::now() < deadline) {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

// The .txt files below `dir` on disk, folded.
std::set<std::string> TxtOnDisk(const std::filesystem::path& dir) {
  std::set<std::string> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file() && entry.path().extension() == ".txt") {
      paths.insert(text::FoldCase(win32::Narrow(entry.path().wstring())));
    }
  }
  return paths;
}

// The rows read through the path index, so that checking often costs the
// owner's thread little beside the reports it handles.
std::set<std::string> TxtIndexedBelow(index::TFileStore& store, const std::string& dir) {
  std::set<std::string> paths;
  store.ForEachPathBelow(dir, [&](std::string_view key, std::string_view, index::TFileType type) {
    if (type == index::ftAuto) paths.emplace(key);
  });
  return paths;
}

// The watcher, counting the reports handled, the time of the last one and
// the notices of lost reports (overflows of the change buffer).
struct CountingWatcher : platform::IFolderWatcher {
  win32::TFolderWatcher watcher;
  int reports = 0;
  int lost = 0;
  Clock::time_point last_report;
  std::unique_ptr<platform::IFolderWatch> Watch(std::string_view folder, platform::TShellNotifyEvents events,
                                                platform::TSHNotifyEvent on_notify,
                                                platform::TLostEventsHandler on_lost) override {
    return watcher.Watch(
        folder, events,
        [this, on_notify](platform::TShellNotifyEvent event, const std::string& path1, const std::string& path2) {
          ++reports;
          on_notify(event, path1, path2);
          last_report = Clock::now();
        },
        [this, on_lost](const std::string& path) {
          ++lost;
          on_lost(path);
        });
  }
};

// The outside process: `count` operations in `dir`: 40% creates, then 30%
// renames of created files, then 30% deletes of renamed ones. A quarter of
// the created files remain, under their first names. The files go 500 to a
// folder: Wine looks through the whole folder for another case of a new
// name, so a single folder of the flood's 60,000 files took minutes to fill.
int Burst(const std::wstring& dir, int count) {
  constexpr int kPerFolder = 500;
  const int creates = count * 4 / 10;
  const int renames = count * 3 / 10;
  const int deletes = count - creates - renames;
  for (int i = 0; i < creates; i += kPerFolder) {
    std::filesystem::create_directories(dir + L"\\s" + std::to_wstring(i / kPerFolder));
  }
  const auto name = [&](const wchar_t* prefix, int i) {
    return dir + L"\\s" + std::to_wstring(i / kPerFolder) + L"\\" + prefix + std::to_wstring(i) + L".txt";
  };
  for (int i = 0; i < creates; ++i) {
    win32::UniqueFile file{::CreateFileW(name(L"b", i).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr)};
  }
  for (int i = 0; i < renames; ++i) ::MoveFileW(name(L"b", i).c_str(), name(L"r", i).c_str());
  for (int i = 0; i < deletes && i < renames; ++i) ::DeleteFileW(name(L"r", i).c_str());
  return 0;
}

bool RunOutside(const std::wstring& dir, int count) {
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = std::wstring(L"\"").append(self).append(L"\" burst \"").append(dir).append(L"\" ") +
                         std::to_wstring(count);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return false;
  win32::UniqueKernelHandle process_handle(process.hProcess);
  win32::UniqueKernelHandle thread_handle(process.hThread);
  // The parent keeps handling reports while the burst runs.
  PumpUntil([&] { return ::WaitForSingleObject(process_handle.get(), 0) == WAIT_OBJECT_0; }, std::chrono::seconds(600));
  return true;
}

// `lose`: the burst is made while nothing is watched, and the folder of the
// first burst goes too; then the watch starts again and its reports count
// as lost.
void Live(indexing::TFileIndexer& indexer, index::TFileStore& store, CountingWatcher& watcher,
          const std::wstring& tree, const wchar_t* name, int count, bool lose = false) {
  const std::wstring dir = tree + L"\\" + name;
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  PumpUntil([] { return false; }, std::chrono::seconds(2));  // let the removal's reports pass
  PumpUntil([&] { return !indexer.Reconciling(); }, std::chrono::seconds(600));
  const int lost_before = watcher.lost;
  const int reports_before = watcher.reports;
  const std::string gone8 = win32::Narrow(tree + L"\\burst");
  if (lose) indexer.StopWatch();
  const Clock::time_point start = Clock::now();
  if (!RunOutside(dir, count)) {
    std::printf("  %ls: could not start the outside process\n", name);
    return;
  }
  if (lose) {
    std::filesystem::remove_all(tree + L"\\burst", ignored);
    indexer.StartWatch();
    indexer.OnLostEvents(win32::Narrow(tree));
  }
  const double burst = Seconds(start);
  const Clock::time_point ended = Clock::now();
  const std::set<std::string> disk = TxtOnDisk(dir);
  const std::string dir8 = win32::Narrow(dir);
  bool agreed = false;
  PumpUntil([&] {
    return agreed = TxtIndexedBelow(store, dir8) == disk && (!lose || TxtIndexedBelow(store, gone8).empty());
  }, std::chrono::seconds(600));
  const double follow = Seconds(ended);
  std::printf("  %-8ls %6d operations in %6.2f s; index agrees with the disk (%zu files): %s, %.2f s after the burst ended\n",
              name, count, burst, disk.size(), agreed ? "yes" : "NO", follow);
  const bool reconciled = lose || watcher.lost > lost_before;
  if (reconciled) PumpUntil([&] { return !indexer.Reconciling(); }, std::chrono::seconds(600));
  const std::optional<indexing::TReindexResult>& result = indexer.LastResult();
  std::printf("           %d reports, the last handled %.2f s after the burst ended; reports lost %d times",
              watcher.reports - reports_before, std::chrono::duration<double>(watcher.last_report - ended).count(),
              watcher.lost - lost_before + (lose ? 1 : 0));
  if (reconciled && result) {
    std::printf("; the last reconcile added %lld and removed %lld", static_cast<long long>(result->Inserted),
                static_cast<long long>(result->Removed));
  }
  std::printf("\n");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 4 && std::wstring_view(argv[1]) == L"burst") return Burst(argv[2], std::stoi(argv[3]));
  if (argc != 3 && argc != 5 && argc != 6 && argc != 7) {
    std::fprintf(stderr, "usage: reindex_bench <tree> <work folder> [<burst> <flood> [<lost> [<other rows>]]]\n");
    return 2;
  }
  const std::wstring tree = argv[1];
  const std::filesystem::path work = argv[2];
  win32::ComApartment apartment;

  // The folders an earlier run's bursts left in the tree would be counted
  // and indexed with it: every run starts from the tree as it was made.
  for (const wchar_t* left : {L"burst", L"flood", L"lost"}) {
    std::error_code ignored;
    std::filesystem::remove_all(tree + L"\\" + left, ignored);
  }

  // (a)
  std::int64_t files = 0, folders = 0;
  Clock::time_point start = Clock::now();
  Enumerate(tree, files, folders);
  const double enumerate = Seconds(start);
  std::printf("tree: %lld files in %lld folders\n", static_cast<long long>(files), static_cast<long long>(folders));
  std::printf("(a) bare enumeration             %8.2f s\n", enumerate);

  // (b)
  const std::filesystem::path db = work / L"Tindrel.db";
  for (const wchar_t* suffix : {L"", L"-wal", L"-shm"}) std::filesystem::remove(db.wstring() + suffix);
  win32::TSystemClock clock;
  win32::TShortcutReader shortcuts;
  win32::TFileSystem file_system;
  NoSpecialFolders special;
  index::TFileStore store(db, clock, shortcuts);
  store.SyncDb();
  if (const int other_rows = argc == 7 ? std::stoi(argv[6]) : 0; other_rows > 0) {
    std::vector<index::TFileData> others(static_cast<std::size_t>(other_rows));
    for (int i = 0; i < other_rows; ++i) {
      index::TFileData& entry = others[static_cast<std::size_t>(i)];
      entry.FileName = "other" + std::to_string(i) + ".exe";
      entry.FilePath = "Q:\\other\\d" + std::to_string(i / 500) + "\\" + entry.FileName;
      entry.FileExt = ".exe";
      entry.FileType = index::ftManual;
      entry.Hot = i % 7;
    }
    index::TTransaction transaction(store);
    store.Insert(others);
    transaction.Commit();
  }
  search::TSearchIndex search_index;
  app::TIndexSync sync(store, search_index);
  settings::TSettings settings;
  settings.IncludeExt = ".txt";
  settings.IncludeDir = win32::Narrow(tree);
  settings.AutoIndexAllPrograms = settings.AutoIndexDesktop = settings.AutoIndexAdministrativeTools =
      settings.AutoIndexFavorites = false;
  CountingWatcher watcher;
  win32::TOwnerQueue queue([](std::exception_ptr) { std::fprintf(stderr, "error in a posted job\n"); });
  Clock::time_point search_ready;
  bool failed = false;
  indexing::TFileIndexerServices services;
  services.files = &file_system;
  services.special = &special;
  services.watcher = &watcher;
  services.PostToOwner = [&](std::function<void()> job) { queue.Post(std::move(job)); };
  services.OpenStore = [&] { return std::make_unique<index::TFileStore>(db, clock, shortcuts); };
  services.EnterWorker = [](const std::function<void()>& run) {
    win32::ComApartment worker_apartment;
    run();
  };
  services.RowsCommitted = [&](const index::TCommittedRows& rows) {
    sync.Follow(rows);
    search_ready = Clock::now();
  };
  services.IndexReplaced = [&] {
    if (sync.Refresh() != app::TIndexSync::TRefresh::Unchanged) search_ready = Clock::now();
  };
  services.ReportError = [&](std::exception_ptr error) {
    failed = true;
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "reindex failed: %s\n", e.what());
    }
  };
  indexing::TFileIndexer indexer(store, settings, std::move(services));

  // The search, followed from the commits, against one read afresh.
  const auto equals_reload = [&] {
    search::TSearchIndex reloaded;
    { app::TIndexSync reload(store, reloaded); }
    if (reloaded.Size() != search_index.Size()) return false;
    for (const char* word : {"", "file", "txt", "log", "file00012", "other1", "m07", "zzz"}) {
      const std::vector<std::string> words = *word ? std::vector<std::string>{word} : std::vector<std::string>{};
      if (reloaded.Search(words) != search_index.Search(words)) return false;
    }
    return true;
  };
  const double private_before = bench::ProcessMemory(::GetCurrentProcess()).private_mb;
  // A full reindex with `extensions` included.
  const auto reindex = [&](const char* title, const char* extensions) -> const indexing::TReindexResult* {
    settings.IncludeExt = extensions;
    indexer.FreeDirMap();
    start = Clock::now();
    indexer.UpdateFilter();
    PumpUntil([&] { return !indexer.Reindexing(); }, std::chrono::seconds(3600));
    const double took = Seconds(start);
    if (failed || !indexer.LastResult()) return nullptr;
    const indexing::TReindexResult& result = *indexer.LastResult();
    std::printf("(b) %-30s %8.2f s  = %.2f x (a)\n", title, took, took / enumerate);
    std::printf("    rows kept, removed, written  %8lld, %lld and %lld in %.2f s of write lock = %.0f rows/s\n",
                static_cast<long long>(result.Kept), static_cast<long long>(result.Removed),
                static_cast<long long>(result.Inserted), result.LockSeconds,
                static_cast<double>(result.Inserted + result.Removed) / result.LockSeconds);
    std::printf("    private bytes after it           %8.1f MB (%.1f MB before the first reindex)\n",
                bench::ProcessMemory(::GetCurrentProcess()).private_mb, private_before);
    const double follow = std::chrono::duration<double>(search_ready - result.CommittedAt).count();
    std::printf("    search follows the commit in %8.2f s (%zu entries; equal to a full reload: %s)\n", follow,
                search_index.Size(), equals_reload() ? "yes" : "NO");
    return &result;
  };

  if (!reindex("full reindex", ".txt")) return 1;
  {
    // What following a commit is made of, each part timed alone: reading
    // every row, building the search data of the new ones, counting the table.
    std::vector<index::TFileData> rows;
    Clock::time_point part = Clock::now();
    store.ForEach([&](const index::TFileData& entry) {
      if (entry.FileType == index::ftAuto) rows.push_back(entry);
    });
    const double read_all = Seconds(part);
    part = Clock::now();
    search::TSearchIndex built;
    built.BeginBulk(rows.size());
    for (const index::TFileData& entry : rows) built.RowStored(entry);
    built.EndBulk();
    const double build = Seconds(part);
    part = Clock::now();
    const std::int64_t count = store.Count();
    const double counting = Seconds(part);
    std::printf("    parts: every row read %.2f s, search data of the %zu new rows %.2f s, count of %lld rows %.3f s\n",
                read_all, rows.size(), build, static_cast<long long>(count), counting);
  }
  // Again, over the index just built, as when a user asks for a reindex:
  // the rows of an unchanged disk stay. Then another extension comes in, and
  // the first goes out: rows come and rows go while the others stay.
  if (!reindex("again, over its own index", ".txt")) return 1;
  if (!reindex("with .log files too", ".txt,.log")) return 1;
  if (!reindex("with the .txt files gone", ".log")) return 1;
  const int burst = argc >= 5 ? std::stoi(argv[3]) : 10000;
  const int flood = argc >= 5 ? std::stoi(argv[4]) : 150000;
  const int lost = argc >= 6 ? std::stoi(argv[5]) : 10000;
  if (burst + flood + lost == 0) return 0;
  if (!reindex("with the .txt files back", ".txt")) return 1;
  std::printf("live (the tree watched, bursts from another process):\n");
  if (burst > 0) Live(indexer, store, watcher, tree, L"burst", burst);
  if (flood > 0) Live(indexer, store, watcher, tree, L"flood", flood);
  if (lost > 0) Live(indexer, store, watcher, tree, L"lost", lost, true);
  return 0;
}
