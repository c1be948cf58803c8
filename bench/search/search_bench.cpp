// The in-memory search over 1,000,000 generated entries: per-query times for
// a fixed query set, memory per entry, and the same queries as the SQL
// statement on SQLite for comparison. Build Release without sanitizers:
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTINDREL_SANITIZE=OFF
//   cmake --build build/bench --target search_bench && build/bench/bench/search/search_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "entry_generator.h"
#include "reference_table.h"
#include "search/search_index.h"
#include "search/words.h"

namespace {

using Clock = std::chrono::steady_clock;
using tindrel::index::TFileData;

// Fractional milliseconds, so that searches far shorter than a millisecond still give a usable
// figure.
double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Query {
  const char* kind;
  const char* text;
};

// The generator's word table has neither "zanzibar" nor "kilimanjaro"; main plants rows for them.
// The initials "jsb" can find 记事本, whose characters are in the generator's list.
const Query kQueries[] = {
    {"one letter", "a"},         {"one letter", "s"},         {"one letter", "x"},
    {"two letters", "re"},       {"two letters", "jp"},       {"two letters", "zh"},
    {"a word", "setup"},         {"a word", "budget"},        {"a word", "photo"},
    {"two words", "annual report"}, {"two words", "windows setup"}, {"two words", "music 2019"},
    {"rare word", "zanzibar"},   {"rare word", "kilimanjaro"}, {"rare word", "q3 lecture trailer"},
    {"no match", "qqxjz"},       {"no match", "nosuchthing"}, {"no match", "报告zzz"},
    {"pinyin initials", "jsb"},  {"pinyin initials", "bgzj"}, {"pinyin initials", "xmzl"},
};

// Picks the nearest rank without interpolating. For 200 values, p = 0.5 gives index 100 (99.5 +
// 0.5) and p = 0.99 gives 197 (197.51 cut down). v must not be empty, since v.size() - 1 would
// wrap. It is taken by value, so sorting leaves the caller's times in their order.
double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[k];
}

}  // namespace

// Arguments are the number of entries and the repeats per query. Both must be at least 1: the
// averages divide by the entries, and Percentile needs a sample.
int main(int argc, char** argv) {
  const int entries = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 200;

  std::printf("generating %d entries...\n", entries);
  tindrel::bench::TEntryGenerator generator(20240601);
  std::vector<TFileData> rows;
  rows.reserve(static_cast<std::size_t>(entries));
  std::size_t text_bytes = 0;
  for (int i = 1; i <= entries; ++i) {
    TFileData e = generator.Make(i);
    if (i % 50000 == 7) e.FileName = e.FullName = "Zanzibar trip " + std::to_string(i) + ".jpg";
    if (i % 97001 == 11) e.FileName = e.FullName = "Kilimanjaro.doc";
    text_bytes += e.FullName.size();
    rows.push_back(std::move(e));
  }
  std::printf("average search text: %.1f bytes\n", static_cast<double>(text_bytes) / entries);

  tindrel::search::TSearchIndex index;
  auto start = Clock::now();
  // Between BeginBulk and EndBulk the rows are only taken in; the ordering is timed as part of
  // EndBulk, so no search may come before it.
  index.BeginBulk();
  for (const TFileData& e : rows) index.RowStored(e);
  const double collect_ms = MsSince(start);
  index.EndBulk();
  std::printf("load: %.0f ms (taking the rows %.0f ms, ordering them %.0f ms)\n", MsSince(start), collect_ms,
              MsSince(start) - collect_ms);
  const auto memory = index.MemoryUse();
  // A megabyte is 1,000,000 bytes here.
  std::printf("memory: text %.1f MB, everything %.1f MB, beyond the text %.1f bytes per entry (target < 100)\n",
              memory.text_bytes / 1e6, memory.total_bytes / 1e6,
              static_cast<double>(memory.total_bytes - memory.text_bytes) / entries);

  // SQLite over the same rows.
  tindrel::search::testing::ReferenceTable table;
  // One transaction around all the inserts; otherwise SQLite would commit each row on its own.
  table.connection().Execute("begin");
  for (const TFileData& e : rows) table.Store(e);
  table.connection().Execute("commit");

  // Pools the samples of all queries, 21 times 200 by default, for the overall percentiles.
  std::vector<double> all;
  double index_total = 0;
  double sql_total = 0;
  bool same = true;
  std::printf("\n%-16s %-22s %8s %10s %10s %10s %9s\n", "kind", "query", "found", "median ms", "p99 ms", "sql ms",
              "speed-up");
  for (const Query& q : kQueries) {
    // Splitting stays outside the timing, and both searches get the same words.
    const std::vector<std::string> words = tindrel::search::SplitWords(q.text);
    std::vector<double> times;
    std::vector<std::int32_t> found;
    for (int r = 0; r < repeats; ++r) {
      start = Clock::now();
      found = index.Search(words);
      times.push_back(MsSince(start));
    }
    // The statement runs once per query, so its time is a single sample set against the index's
    // median.
    start = Clock::now();
    const std::vector<std::int32_t> expected = table.Search(words);
    const double sql_ms = MsSince(start);
    // Vector equality compares the order of the ids as well as the set, so a wrong ranking counts
    // as a difference too.
    same = same && found == expected;
    const double median = Percentile(times, 0.5);
    all.insert(all.end(), times.begin(), times.end());
    index_total += median;
    sql_total += sql_ms;
    std::printf("%-16s %-22s %8zu %10.4f %10.4f %10.1f %8.0fx%s\n", q.kind, q.text, found.size(), median,
                Percentile(times, 0.99), sql_ms, sql_ms / median, found == expected ? "" : "  DIFFERENT");
  }
  std::printf("\nall queries: median %.4f ms, p99 %.4f ms (targets < 1 ms and < 5 ms)\n", Percentile(all, 0.5),
              Percentile(all, 0.99));
  // A ratio of sums, so slow queries weigh most: 100 ms against 1 ms and 10 ms against 0.01 ms
  // give 109x, though the second query alone gains 1000x.
  std::printf("speed-up over the SQL statement (sum of medians): %.0fx\n", sql_total / index_total);
  std::printf("answers equal to the SQL statement's: %s\n", same ? "yes" : "NO");

  // Writes: a visit (row rewritten with Hot + 1) and the daily decay.
  std::mt19937 rng(7);
  start = Clock::now();
  const int visits = 20000;
  for (int i = 0; i < visits; ++i) {
    // Works on a copy, so rows keeps its Hot values and a row drawn twice is stored with the same
    // Hot both times. These writes go to the index alone, so the comparison with the SQL table has
    // to be finished before them.
    TFileData e = rows[std::uniform_int_distribution<std::size_t>(0, rows.size() - 1)(rng)];
    e.Hot += 1.0;
    index.RowStored(e);
  }
  std::printf("a visit (row rewritten): %.2f us on average over %d\n", MsSince(start) * 1000 / visits, visits);
  start = Clock::now();
  // One call decays the whole index, by the same factor of three the generator uses for its Hot
  // values.
  index.HotDivided(3);
  std::printf("daily decay: %.0f ms\n", MsSince(start));
  // A non-zero exit code reports that some query's answer differed from the statement's; missed
  // time or memory targets do not affect it.
  return same ? 0 : 1;
}
