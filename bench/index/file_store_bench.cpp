// The index store under load, on 1,000,000 generated entries (mixed Chinese
// and Latin names in random folder order, FullName computed with the pinyin
// spell codes), built once with the batch insert in batches of 100,000.
// On that table:
//   - 100,000 IsExist and 100,000 GetOne look-ups by path: half of them in
//     other letter case, one in ten of a path that is not stored;
//   - a batch of 100,000 new entries into the 1,000,000 (contact syncs and
//     large add batches write so), each time into a fresh copy of the table:
//     one Insert per row inside one transaction (the way before the batch
//     insert) against the batch insert, alternated, the same run;
//   - last, on a small count, one statement per row without a transaction
//     against one batch, for that ratio.
// Beside each time on the wall it prints the processor time the process
// spent, which the other loads of a shared machine disturb far less, and the
// load average. The log a batch leaves is written back into the file by the
// store's own thread after the call returns; how much later it is done is
// printed beside the batch's rate.
//
// Run: index_bench [folder [entries]] (a Release build without sanitizers;
// entries: the size of the table, 1,000,000 by default). The databases go to
// a new folder under `folder` (default: the system's temporary folder),
// which is removed at the end.
#include "index/file_store.h"
#include "pinyin/gbk.h"
#include "text/case_fold.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <time.h>

namespace {

using namespace tindrel;
using Clock = std::chrono::steady_clock;

constexpr int kBatch = 100'000;
constexpr int kFolders = 1'000;
constexpr int kLookups = 100'000;
constexpr int kSmallCount = 3'000;

class FixedClock : public platform::IClock {
 public:
  double Now() const override { return 45000.5; }
};

class NoShortcuts : public platform::IShortcutReader {
 public:
  std::string ReadShortcutTarget(std::string_view) const override { return {}; }
};

class Generator {
 public:
  std::string Hanzi(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
      const int lead = Pick(0xB0, 0xD7);
      const int trail = Pick(0xA1, lead == 0xD7 ? 0xF9 : 0xFE);
      s += pinyin::GbkToUtf8(std::string{static_cast<char>(lead), static_cast<char>(trail)});
    }
    return s;
  }
  std::string Latin() {
    static constexpr std::string_view kWords[] = {"QQ",      "Microsoft", "Word", "Office", "Adobe", "Reader",
                                                  "notepad", "setup",     "2016", "Player", "Help",  "v2.1"};
    return std::string(kWords[Pick(0, std::size(kWords) - 1)]);
  }
  std::string Name() {
    switch (Pick(0, 3)) {
      case 0: return Hanzi(Pick(2, 6));
      case 1: return Latin() + " " + Latin();
      case 2: return Hanzi(Pick(1, 3)) + Latin();
      default: return Latin() + Hanzi(Pick(2, 4));
    }
  }
  std::string Extension() {
    static constexpr std::string_view kExtensions[] = {".txt", ".doc", ".xls", ".pdf", ".exe", ".chm", ".ppt"};
    return std::string(kExtensions[Pick(0, std::size(kExtensions) - 1)]);
  }
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

 private:
  std::mt19937 random_{20240601};
};

// Paths of distinct files in kFolders folders under `drive`, in random
// folder order (the worst case for the path index).
std::vector<std::string> MakePaths(Generator& generate, int count, std::string_view drive) {
  std::vector<std::string> folders;
  for (int i = 0; i < kFolders; ++i) {
    folders.push_back(std::string(drive) + "\\" + generate.Name() + "\\" + generate.Latin() + std::to_string(i));
  }
  std::vector<std::string> paths;
  paths.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    paths.push_back(folders[static_cast<std::size_t>(generate.Pick(0, kFolders - 1))] + "\\" + generate.Name() + " " +
                    std::to_string(i) + generate.Extension());
  }
  return paths;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Processor time of this process (user and system), which the other loads of
// a shared machine disturb far less than the time on the wall.
double ProcessSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The entry of a path as an indexing caller builds it.
index::TFileData Entry(index::TFileStore& store, std::string_view path) {
  index::TFileData entry = store.GetFileData(path);
  entry.FileType = index::ftAuto;
  return entry;
}

enum class Way { kRowByRow, kOneTransaction, kBatch };

// Inserts `paths` in transactions of `batch` rows the given way (kRowByRow:
// one statement per row, no transaction); returns inserts per second.
double InsertAll(index::TFileStore& store, const std::vector<std::string>& paths, std::size_t batch, Way way) {
  const auto start = Clock::now();
  if (way == Way::kRowByRow) {
    for (const std::string& path : paths) {
      index::TFileData entry = Entry(store, path);
      store.Insert(entry);
    }
  }
  for (std::size_t first = 0; way != Way::kRowByRow && first < paths.size(); first += batch) {
    const std::size_t end = std::min(paths.size(), first + batch);
    if (way == Way::kOneTransaction) {
      index::TTransaction transaction(store);
      for (std::size_t i = first; i < end; ++i) {
        index::TFileData entry = Entry(store, paths[i]);
        store.Insert(entry);
      }
      transaction.Commit();
    } else {
      std::vector<index::TFileData> entries;
      entries.reserve(end - first);
      for (std::size_t i = first; i < end; ++i) entries.push_back(Entry(store, paths[i]));
      store.Insert(entries);
    }
  }
  return static_cast<double>(paths.size()) / Seconds(Clock::now() - start);
}

void RemoveDatabase(const std::filesystem::path& file) {
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
}

template <typename Lookup>
void TimeLookups(const char* what, const std::vector<std::string>& probes, Lookup lookup) {
  int found = 0;
  const auto start = Clock::now();
  const double cpu_start = ProcessSeconds();
  for (const std::string& path : probes) found += lookup(path) ? 1 : 0;
  const double cpu = ProcessSeconds() - cpu_start;
  const double seconds = Seconds(Clock::now() - start);
  const auto count = static_cast<double>(probes.size());
  std::printf("%s x %zu: %.3f s, %.2f us each, %.2f us of processor (%d found)\n", what, probes.size(), seconds,
              seconds * 1e6 / count, cpu * 1e6 / count, found);
}

const char* Uptime() {
  static char text[128];
  text[0] = 0;
  if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
    if (!std::fgets(text, sizeof text, file)) text[0] = 0;
    std::fclose(file);
  }
  if (char* end = std::strchr(text, '\n')) *end = 0;
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path base = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
  const std::filesystem::path folder = base / ("tindrel-index-bench-" + std::to_string(std::random_device()()));
  std::filesystem::create_directories(folder);
  const int entries = argc > 2 ? std::atoi(argv[2]) : 1'000'000;
  const FixedClock clock;
  const NoShortcuts shortcuts;
  Generator generate;
  std::printf("load average at the start: %s\n", Uptime());

  const std::filesystem::path table = folder / "Million.db";
  const std::vector<std::string> more = MakePaths(generate, kBatch, "g:");
  {
    const std::vector<std::string> paths = MakePaths(generate, entries, "d:");
    index::TFileStore store(table, clock, shortcuts);
    store.SyncDb();
    const double rate = InsertAll(store, paths, kBatch, Way::kBatch);
    std::printf("build: %d entries into an empty table, batches of %d: %.0f inserts/s\n", entries, kBatch, rate);
    std::printf("database size: %.1f MB\n", static_cast<double>(std::filesystem::file_size(table)) / 1e6);

    std::vector<std::string> probes;
    probes.reserve(kLookups);
    for (int i = 0; i < kLookups; ++i) {
      std::string path = paths[static_cast<std::size_t>(generate.Pick(0, entries - 1))];
      if (i % 2 == 1) path = text::ToLowerUtf8(path);  // the same entry in other letter case
      if (i % 10 == 3) path += ".absent";               // no such entry
      probes.push_back(std::move(path));
    }
    TimeLookups("IsExist", probes, [&](const std::string& path) { return store.IsExist(path); });
    TimeLookups("GetOne ", probes, [&](const std::string& path) { return store.GetOne(path, index::ftAuto); });
    store.Checkpoint();
  }

  // Each round on a fresh copy of the table, so that every way meets the
  // same 1,000,000 rows; the ways take turns, twice.
  const std::filesystem::path copy = folder / "Copy.db";
  struct Round {
    const char* name;
    Way way;
    double best_rate = 0;
    double best_cpu = 1e9;
  };
  Round rounds[] = {{"one Insert per row in one transaction", Way::kOneTransaction},
                    {"batch insert                         ", Way::kBatch}};
  for (int turn = 0; turn < 2; ++turn) {
    for (Round& round : rounds) {
      RemoveDatabase(copy);
      std::filesystem::copy_file(table, copy);
      index::TFileStore store(copy, clock, shortcuts);
      store.SyncDb();
      const double cpu_start = ProcessSeconds();
      const double rate = InsertAll(store, more, kBatch, round.way);
      const double cpu = (ProcessSeconds() - cpu_start) * 1e6 / kBatch;
      const auto returned = Clock::now();
      store.Checkpoint();  // waits for the store's own round, if one is still copying
      const double written_back = Seconds(Clock::now() - returned);
      round.best_rate = std::max(round.best_rate, rate);
      round.best_cpu = std::min(round.best_cpu, cpu);
      std::printf("%d new entries into %d, %s: %6.0f inserts/s (%5.2f us each, %5.2f us of processor; log written "
                  "back %.2f s later; load %s)\n",
                  kBatch, entries, round.name, rate, 1e6 / rate, cpu, written_back, Uptime());
    }
  }
  for (const Round& round : rounds) {
    std::printf("best of two, %s: %6.0f inserts/s, %5.2f us of processor each; %.2f times the rate of one Insert "
                "per row\n",
                round.name, round.best_rate, round.best_cpu, round.best_rate / rounds[0].best_rate);
  }
  RemoveDatabase(copy);
  RemoveDatabase(table);
  {
    const std::vector<std::string> paths = MakePaths(generate, kSmallCount, "e:");
    index::TFileStore single_store(folder / "Single.db", clock, shortcuts);
    single_store.SyncDb();
    const double single_rate = InsertAll(single_store, paths, 0, Way::kRowByRow);
    index::TFileStore batch_store(folder / "Batch.db", clock, shortcuts);
    batch_store.SyncDb();
    const double batch_rate = InsertAll(batch_store, paths, kSmallCount, Way::kBatch);
    std::printf("insert %d entries one statement each, no transaction: %.0f inserts/s; as one batch: %.0f "
                "inserts/s (%.1f times as fast)\n",
                kSmallCount, single_rate, batch_rate, batch_rate / single_rate);
  }
  std::printf("load average at the end: %s\n", Uptime());
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
