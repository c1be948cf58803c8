// The pop-up time of the launcher window with 1,000,000 entries in the
// index: from WM_HOTKEY (the main hot key) to the window shown, painted and
// listing the 14 hottest entries, which the hide before has already filled.
// "Cold" pop-ups follow a hide that trimmed the working set (FreeMem);
// "warm" ones a hide without the trim. The hide itself refills the list for
// the empty line, so its time is printed too.
//
// The rows of the result come from memory here, where the program reads
// them from the store by id (14 lookups per search).
#include "entry_generator.h"
#include "window_bench_support.h"
#include "window_fakes.h"
#include "app/entry_search.h"
#include "search/search_index.h"
#include "win32/file_system.h"
#include "win32/handles.h"
#include "win32/main_window.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using tindrel::bench::Clock;
using tindrel::bench::MsSince;
using tindrel::bench::PumpUntilSettled;
using tindrel::index::TFileData;
namespace win32 = tindrel::win32;

constexpr std::int32_t kEntries = 1'000'000;
constexpr int kRuns = 30;

class TMemoryRows final : public tindrel::search::IFileRows {
 public:
  std::vector<TFileData> rows;  // id - 1
  std::optional<TFileData> GetById(std::int32_t file_id) override {
    if (file_id < 1 || file_id > static_cast<std::int32_t>(rows.size())) return std::nullopt;
    return rows[static_cast<size_t>(file_id - 1)];
  }
};

size_t WorkingSetBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  return ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters) ? counters.WorkingSetSize : 0;
}

struct Figures {
  std::vector<double> show;
  std::vector<double> hide;
};

}  // namespace

int main() {
  win32::ComApartment apartment;
  auto start = Clock::now();
  TMemoryRows rows;
  rows.rows.reserve(kEntries);
  tindrel::bench::TEntryGenerator generator(20240601);
  tindrel::search::TSearchIndex index;
  index.BeginBulk();
  for (std::int32_t id = 1; id <= kEntries; ++id) {
    rows.rows.push_back(generator.Make(id));
    index.RowStored(rows.rows.back());
  }
  index.EndBulk();
  std::printf("index of %d entries built in %.0f ms\n", kEntries, MsSince(start));

  win32::TFileSystem files;
  tindrel::app::TEntrySearch search(index, rows, files);
  // Only the search matters here; the rest of the window's collaborators are stand-ins.
  win32::testing::FakeParts parts;
  win32::TFormMain form(::GetModuleHandleW(nullptr),
                        win32::TFormMainServices{search, parts.store, parts.launcher, parts.settings, files});

  start = Clock::now();
  form.edChange();
  std::printf("first fill of the list (the 14 hottest): %.2f ms\n", MsSince(start));

  const HWND window = form.handle();
  auto show = [&] {
    const auto t0 = Clock::now();
    ::PostMessageW(window, WM_HOTKEY, win32::THotKeys::kHotKeyId, 0);
    PumpUntilSettled(window, form.ListHandle(), [&] { return ::IsWindowVisible(window) != FALSE; });
    const double ms = MsSince(t0);
    if (::SendMessageW(form.ListHandle(), LB_GETCOUNT, 0, 0) != 14) std::printf("the list does not hold 14 rows\n");
    return ms;
  };
  auto hide = [&] {
    const auto t0 = Clock::now();
    ::PostMessageW(window, WM_HOTKEY, win32::THotKeys::kHotKeyId, 0);
    PumpUntilSettled(window, form.ListHandle(), [&] { return !::IsWindowVisible(window); });
    return MsSince(t0);
  };
  auto idle = [] { ::Sleep(150); };

  // One round to warm the caches of the system and the fonts.
  show();
  form.SetTrimAfterHide(true);
  hide();

  Figures cold;
  Figures warm;
  size_t trimmed_set = 0;
  size_t untrimmed_set = 0;
  for (int run = 0; run < kRuns; ++run) {
    idle();
    trimmed_set = WorkingSetBytes();
    cold.show.push_back(show());
    form.SetTrimAfterHide(false);
    warm.hide.push_back(hide());

    idle();
    untrimmed_set = WorkingSetBytes();
    warm.show.push_back(show());
    form.SetTrimAfterHide(true);
    cold.hide.push_back(hide());
  }

  tindrel::bench::PrintTimes("pop-up, cold (after trim)", cold.show);
  tindrel::bench::PrintTimes("pop-up, warm (no trim)", warm.show);
  tindrel::bench::PrintTimes("hide with trim", cold.hide);
  tindrel::bench::PrintTimes("hide without trim", warm.hide);
  std::printf("working set while hidden: %.1f MB after the trim, %.1f MB without\n",
              static_cast<double>(trimmed_set) / 1048576.0, static_cast<double>(untrimmed_set) / 1048576.0);
  return 0;
}
