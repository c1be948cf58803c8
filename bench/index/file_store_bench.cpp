// The index store under load. 1,000,000 generated entries (mixed Chinese and
// Latin names, FullName computed with the pinyin spell codes) are inserted
// into a new database in transactions of 100,000 rows, twice: in random
// folder order (the worst case for the path index) and folder by folder (as a
// reindex walks). On the first database, 100,000 IsExist and 100,000 GetOne
// look-ups by path follow: half of them in other letter case, one in ten of a
// path that is not stored. Then a batch of 100,000 new entries in one
// transaction into that table of 1,000,000 (contact syncs and large add
// batches write so). Last, the same inserts one statement per row
// without a transaction, on a smaller count, against one transaction for that
// count, for the ratio.
//
// Run: index_bench [folder] (a Release build without sanitizers). The
// databases go to a new folder under `folder` (default: the system's
// temporary folder), which is removed at the end.
#include "index/file_store.h"
#include "pinyin/gbk.h"
#include "text/case_fold.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace tindrel;
using Clock = std::chrono::steady_clock;

constexpr int kEntries = 1'000'000;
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

enum class Order { kRandomFolders, kFolderByFolder };

// Paths of distinct files in kFolders folders under `drive`.
std::vector<std::string> MakePaths(Generator& generate, int count, std::string_view drive, Order order) {
  std::vector<std::string> folders;
  for (int i = 0; i < kFolders; ++i) {
    folders.push_back(std::string(drive) + "\\" + generate.Name() + "\\" + generate.Latin() + std::to_string(i));
  }
  std::vector<std::string> paths;
  paths.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const int folder = order == Order::kFolderByFolder
                           ? static_cast<int>(static_cast<long long>(i) * kFolders / count)
                           : generate.Pick(0, kFolders - 1);
    paths.push_back(folders[static_cast<std::size_t>(folder)] + "\\" + generate.Name() + " " + std::to_string(i) +
                    generate.Extension());
  }
  return paths;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// An entry of the path as a reindex makes it, written with Insert(AFileData).
void Insert(index::TFileStore& store, std::string_view path) {
  index::TFileData entry = store.GetFileData(path);
  entry.FileType = index::ftAuto;
  store.Insert(entry);
}

// Inserts `paths` in transactions of `batch` rows (0: one statement per row,
// no transaction); returns inserts per second.
double InsertAll(index::TFileStore& store, const std::vector<std::string>& paths, int batch) {
  const auto start = Clock::now();
  if (batch == 0) {
    for (const std::string& path : paths) Insert(store, path);
  } else {
    for (std::size_t first = 0; first < paths.size(); first += static_cast<std::size_t>(batch)) {
      index::TTransaction transaction(store);
      const std::size_t end = std::min(paths.size(), first + static_cast<std::size_t>(batch));
      for (std::size_t i = first; i < end; ++i) Insert(store, paths[i]);
      transaction.Commit();
    }
  }
  return static_cast<double>(paths.size()) / Seconds(Clock::now() - start);
}

template <typename Lookup>
void TimeLookups(const char* what, const std::vector<std::string>& probes, Lookup lookup) {
  int found = 0;
  const auto start = Clock::now();
  for (const std::string& path : probes) found += lookup(path) ? 1 : 0;
  const double seconds = Seconds(Clock::now() - start);
  std::printf("%s x %zu: %.3f s, %.2f us each (%d found)\n", what, probes.size(), seconds,
              seconds * 1e6 / static_cast<double>(probes.size()), found);
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path base = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
  const std::filesystem::path folder = base / ("tindrel-index-bench-" + std::to_string(std::random_device()()));
  std::filesystem::create_directories(folder);
  const FixedClock clock;
  const NoShortcuts shortcuts;
  Generator generate;

  double batched_rate = 0;
  {
    const std::vector<std::string> paths = MakePaths(generate, kEntries, "d:", Order::kRandomFolders);
    index::TFileStore store(folder / "Random.db", clock, shortcuts);
    store.SyncDb();
    batched_rate = InsertAll(store, paths, kBatch);
    std::printf("insert %d entries, random folder order, transactions of %d: %.0f inserts/s (%.2f us each)\n",
                kEntries, kBatch, batched_rate, 1e6 / batched_rate);
    std::printf("database size: %.1f MB\n",
                static_cast<double>(std::filesystem::file_size(folder / "Random.db")) / 1e6);

    std::vector<std::string> probes;
    probes.reserve(kLookups);
    for (int i = 0; i < kLookups; ++i) {
      std::string path = paths[static_cast<std::size_t>(generate.Pick(0, kEntries - 1))];
      if (i % 2 == 1) path = text::ToLowerUtf8(path);  // the same entry in other letter case
      if (i % 10 == 3) path += ".absent";               // no such entry
      probes.push_back(std::move(path));
    }
    TimeLookups("IsExist", probes, [&](const std::string& path) { return store.IsExist(path); });
    TimeLookups("GetOne ", probes, [&](const std::string& path) { return store.GetOne(path, index::ftAuto); });

    const std::vector<std::string> more = MakePaths(generate, kBatch, "g:", Order::kRandomFolders);
    const double more_rate = InsertAll(store, more, kBatch);
    std::printf("insert %d new entries into %d, one transaction: %.0f inserts/s (%.2f us each)\n", kBatch, kEntries,
                more_rate, 1e6 / more_rate);
  }
  {
    const std::vector<std::string> paths = MakePaths(generate, kEntries, "f:", Order::kFolderByFolder);
    index::TFileStore store(folder / "Walk.db", clock, shortcuts);
    store.SyncDb();
    const double rate = InsertAll(store, paths, kBatch);
    std::printf("insert %d entries, folder by folder, transactions of %d: %.0f inserts/s (%.2f us each)\n", kEntries,
                kBatch, rate, 1e6 / rate);
  }
  std::filesystem::remove(folder / "Random.db");
  std::filesystem::remove(folder / "Walk.db");
  {
    const std::vector<std::string> paths = MakePaths(generate, kSmallCount, "e:", Order::kRandomFolders);
    index::TFileStore single_store(folder / "Single.db", clock, shortcuts);
    single_store.SyncDb();
    const double single_rate = InsertAll(single_store, paths, 0);
    index::TFileStore batch_store(folder / "Batch.db", clock, shortcuts);
    batch_store.SyncDb();
    const double batch_rate = InsertAll(batch_store, paths, kSmallCount);
    std::printf("insert %d entries one statement each, no transaction: %.0f inserts/s; in one transaction: %.0f "
                "inserts/s (%.1f times as fast)\n",
                kSmallCount, single_rate, batch_rate, batch_rate / single_rate);
    std::printf("the %d-entry batched rate is %.1f times the one-statement rate\n", kEntries,
                batched_rate / single_rate);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
