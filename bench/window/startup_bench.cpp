// The real tindrel.exe over an index of 1,000,000 entries: from starting the
// process to its window answering the main hot key with the 14 hottest rows,
// on a plain start and on the first start of a day (when the daily decay of
// Hot is due); the time to the exact rows of a typed word; the process's
// memory once it has settled, hidden; the pop-up and typing times.
//
// Run (in a display, under Wine):
//   window_startup_bench.exe PATH\tindrel.exe [FOLDER]
// The database (names from words and numbers, 5% Chinese, Hot above 0 for
// 30% of them, paths a few folders deep) is built once into FOLDER\cache
// (default: "startup-bench" beside this program, in the build folder) and
// copied to FOLDER\run with tindrel.exe for every start.
#include "app/index_sync.h"
#include "entry_generator.h"
#include "index/file_store.h"
#include "index/sqlite.h"
#include "settings/config_store.h"
#include "settings/settings.h"
#include "text/case_fold.h"
#include "win32/ansi_code_page.h"
#include "win32/handles.h"
#include "win32/hot_keys.h"
#include "win32/shortcut_reader.h"
#include "win32/system_clock.h"
#include "window_bench_support.h"
#include "win32_test_support.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace tindrel;
using bench::Clock;
using bench::MsSince;
namespace fs = std::filesystem;

constexpr std::int32_t kEntries = 1'000'000;
constexpr std::int32_t kBatch = 100'000;
constexpr const wchar_t* kTypedWord = L"report";
constexpr int kPopups = 20;

void BuildIfMissing(const fs::path& file) {
  if (fs::exists(file)) return;
  const fs::path building = fs::path(file).replace_extension(".building");
  fs::remove(building);
  std::printf("building the index of %d entries (once)...\n", kEntries);
  const auto start = Clock::now();
  {
    win32::TSystemClock clock;
    win32::TShortcutReader shortcuts;
    index::TFileStore store(building, clock, shortcuts);
    store.SyncDb();
    bench::TEntryGenerator generator(20240601, {.chinese_percent = 5, .launched_percent = 30, .deep_paths = true});
    bench::StoreGenerated(store, generator, kEntries, kBatch);
    index::sql::Connection(building, index::sql::OpenMode::kExisting).Execute("PRAGMA wal_checkpoint(TRUNCATE)");
  }
  fs::rename(building, file);
  std::printf("built in %.1f s\n", MsSince(start) / 1000.0);
}

// The names the specified statement gives for the typed word, read from the
// database itself: what the window must list.
std::vector<std::wstring> ExpectedNames(const fs::path& file, const std::wstring& word) {
  index::sql::Connection connection(file, index::sql::OpenMode::kExisting);
  const auto lower = [](sqlite3_context* context, int, sqlite3_value** argv) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const std::string lowered = text::ToLowerUtf8(
        text == nullptr ? "" : std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(argv[0]))));
    sqlite3_result_text(context, lowered.data(), static_cast<int>(lowered.size()), SQLITE_TRANSIENT);
  };
  sqlite3_create_function(connection.get(), "LCase", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, lower, nullptr,
                          nullptr);
  index::sql::Statement statement = connection.Prepare(
      "SELECT FileName FROM File WHERE instr(LCase(FullName), LCase(?1)) <> 0 "
      "ORDER BY Hot DESC, LCase(FileName), FileId LIMIT 14");
  std::string narrow;
  for (const wchar_t c : word) narrow += static_cast<char>(c);
  statement.Bind(1, narrow);
  std::vector<std::wstring> names;
  while (statement.Step()) {
    const std::string_view name = statement.Text(0);
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), wide.data(), length);
    names.push_back(wide);
  }
  return names;
}

void WriteSettings(const fs::path& folder, std::chrono::sys_days last_adjust) {
  win32::TWin32AnsiCodePage ansi;
  settings::TConfigStore config(folder / std::string(settings::kConfigFileName), ansi);
  config.WriteBoolean("Cached", true);
  config.WriteDate(settings::kLastAdjustTimeKey, last_adjust);
  config.Flush();
}

struct Memory {
  double working_mb = 0;
  double private_mb = 0;
};

Memory MemoryOf(HANDLE process) {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!::GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters)) {
    return {};
  }
  // Wine fills the commit charge in PagefileUsage only.
  const SIZE_T private_bytes = std::max(counters.PrivateUsage, counters.PagefileUsage);
  return {static_cast<double>(counters.WorkingSetSize) / 1048576.0, static_cast<double>(private_bytes) / 1048576.0};
}

double CpuMs(HANDLE process) {
  FILETIME created{}, exited{}, kernel{}, user{};
  ::GetProcessTimes(process, &created, &exited, &kernel, &user);
  const auto ticks = [](FILETIME t) { return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;
}

// Waits until the process has used no processor time for a second (its
// background work is done), at most 300 s.
void WaitUntilIdle(HANDLE process) {
  const auto deadline = Clock::now() + std::chrono::seconds(300);
  double before = CpuMs(process);
  while (Clock::now() < deadline) {
    ::Sleep(1000);
    const double now = CpuMs(process);
    if (now - before < 20) return;
    before = now;
  }
  std::printf("the process did not settle within 300 s\n");
}

struct Window {
  HWND main = nullptr;
  HWND edit = nullptr;
  HWND list = nullptr;
};

LRESULT Ask(HWND window, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
  DWORD_PTR result = 0;
  if (!::SendMessageTimeoutW(window, message, wparam, lparam, SMTO_NORMAL, 30000, &result)) return -1;
  return static_cast<LRESULT>(result);
}

bool Answering(const Window& w) { return ::IsWindowVisible(w.main) && Ask(w.list, LB_GETCOUNT) == 14; }

std::vector<std::wstring> ListedNames(const Window& w) {
  std::vector<std::wstring> names;
  const LRESULT count = Ask(w.list, LB_GETCOUNT);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = Ask(w.list, LB_GETTEXTLEN, static_cast<WPARAM>(i));
    std::wstring text(static_cast<size_t>(length < 0 ? 0 : length) + 1, L'\0');
    ::SendMessageW(w.list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length < 0 ? 0 : length));
    names.push_back(text);
  }
  return names;
}

// Waits for `done`, taking this thread's messages meanwhile: the program's
// window may send some to the thread that posted to it.
template <typename Done>
bool PollUntil(Done done, std::chrono::seconds timeout = std::chrono::seconds(300)) {
  const auto deadline = Clock::now() + timeout;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    MSG msg{};
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
  }
  return true;
}

void ToggleAndWait(const Window& w, bool visible) {
  ::PostMessageW(w.main, WM_HOTKEY, win32::THotKeys::kHotKeyId, 0);
  PollUntil([&] { return (::IsWindowVisible(w.main) != FALSE) == visible && (!visible || Answering(w)); });
}

// Types the word one key at a time; each key returns once the list is refilled.
std::vector<double> TypeWord(const Window& w, const std::wstring& word) {
  std::vector<double> keys;
  for (const wchar_t c : word) {
    const auto start = Clock::now();
    Ask(w.edit, WM_CHAR, c, 1);
    keys.push_back(MsSince(start));
  }
  return keys;
}

void ClearLine(const Window& w) {
  Ask(w.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
}

struct Run {
  double window_ms = 0;
  double answer_ms = 0;
  double word_ms = 0;
  bool word_exact = false;
  Memory settled;
  Memory hidden;
  std::vector<double> popups;
  std::vector<double> keys;
};

std::optional<Run> StartOnce(const fs::path& run_folder, const std::vector<std::wstring>& expected,
                             bool popups_and_typing) {
  Run run;
  const fs::path program = run_folder / L"tindrel.exe";
  std::wstring command_line = L"\"" + program.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  const auto start = Clock::now();
  if (!::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        run_folder.c_str(), &startup, &info)) {
    std::printf("cannot start %ls: %lu\n", program.c_str(), ::GetLastError());
    return std::nullopt;
  }
  win32::UniqueKernelHandle process(info.hProcess);
  win32::UniqueKernelHandle thread(info.hThread);

  Window w;
  const bool found = PollUntil([&] {
    w.main = testing::FindWindowOfProcess(info.dwProcessId, L"TFormMain");
    w.edit = w.main ? ::FindWindowExW(w.main, nullptr, L"Edit", nullptr) : nullptr;
    w.list = w.main ? ::FindWindowExW(w.main, nullptr, L"ListBox", nullptr) : nullptr;
    return w.edit != nullptr && w.list != nullptr;
  });
  if (!found) {
    std::printf("no window appeared\n");
    ::TerminateProcess(process.get(), 1);
    return std::nullopt;
  }
  run.window_ms = MsSince(start);
  // The hot key as soon as the window exists: it waits in the queue until
  // the program takes messages.
  ::PostMessageW(w.main, WM_HOTKEY, win32::THotKeys::kHotKeyId, 0);
  if (!PollUntil([&] { return Answering(w); })) {
    std::printf("the window did not answer the hot key: visible %d, rows %ld\n", ::IsWindowVisible(w.main),
                static_cast<long>(Ask(w.list, LB_GETCOUNT)));
  }
  run.answer_ms = MsSince(start);
  TypeWord(w, kTypedWord);
  run.word_ms = MsSince(start);
  run.word_exact = ListedNames(w) == expected;
  ClearLine(w);
  ToggleAndWait(w, false);

  WaitUntilIdle(process.get());
  run.settled = MemoryOf(process.get());
  if (popups_and_typing) {
    for (int i = 0; i < kPopups; ++i) {
      ::Sleep(100);
      const auto shown = Clock::now();
      ToggleAndWait(w, true);
      run.popups.push_back(MsSince(shown));
      if (i == 0) {
        for (const wchar_t* query : {L"report 201", L"setup help", L"jsb wdgz x", L"zzqqxxjjvv", L"chrome.exe"}) {
          const std::vector<double> keys = TypeWord(w, query);
          run.keys.insert(run.keys.end(), keys.begin(), keys.end());
          ClearLine(w);
        }
      }
      ToggleAndWait(w, false);
    }
  } else {
    ToggleAndWait(w, true);
    ToggleAndWait(w, false);
  }
  // The hide trims the working set once the window is hidden.
  ::Sleep(1500);
  run.hidden = MemoryOf(process.get());

  ::PostMessageW(w.main, WM_CLOSE, 0, 0);
  if (::WaitForSingleObject(process.get(), 30000) != WAIT_OBJECT_0) {
    std::printf("the program did not end; terminated\n");
    ::TerminateProcess(process.get(), 1);
  }
  return run;
}

void Print(const char* name, const Run& run) {
  std::printf("%s\n", name);
  std::printf("  window created                 %8.0f ms\n", run.window_ms);
  std::printf("  hot key answered with 14 rows  %8.0f ms\n", run.answer_ms);
  std::printf("  typed word answered            %8.0f ms  (%s)\n", run.word_ms,
              run.word_exact ? "exact rows" : "ROWS DIFFER FROM THE STATEMENT");
  std::printf("  settled, hidden: working set %6.1f MB, private %6.1f MB\n", run.settled.working_mb,
              run.settled.private_mb);
  std::printf("  after show and hide (trimmed): working set %6.1f MB, private %6.1f MB\n", run.hidden.working_mb,
              run.hidden.private_mb);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  if (argc < 2) {
    std::printf("usage: window_startup_bench PATH\\tindrel.exe [FOLDER]\n");
    return 2;
  }
  const fs::path exe = argv[1];
  wchar_t self[MAX_PATH]{};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  const fs::path folder = argc > 2 ? fs::path(argv[2]) : fs::path(self).parent_path() / L"startup-bench";
  const fs::path cache = folder / L"cache";
  const fs::path run_folder = folder / L"run";
  fs::create_directories(cache);
  fs::create_directories(run_folder);
  const fs::path cached_db = cache / L"Tindrel.db";
  BuildIfMissing(cached_db);
  const std::vector<std::wstring> expected = ExpectedNames(cached_db, kTypedWord);

  const auto prepare = [&](std::chrono::sys_days last_adjust) {
    for (const wchar_t* name :
         {L"tindrel.exe", L"Tindrel.db", L"Tindrel.db-wal", L"Tindrel.db-shm", L"Tindrel.xml"}) {
      fs::remove(run_folder / name);
    }
    fs::copy_file(exe, run_folder / L"tindrel.exe");
    fs::copy_file(cached_db, run_folder / L"Tindrel.db");
    WriteSettings(run_folder, last_adjust);
  };
  const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  // The file's date is the local date; a day's margin either side is enough
  // to say "not due" and "due".
  prepare(today + std::chrono::days(1));
  if (const auto run = StartOnce(run_folder, expected, true)) {
    Print("plain start", *run);
    bench::PrintTimes("pop-up (hot key to 14 rows)", run->popups);
    bench::PrintTimes("typing (key to list refilled)", run->keys);
  }
  prepare(today - std::chrono::days(2));
  if (const auto run = StartOnce(run_folder, expected, false)) {
    Print("first start of the day (decay due)", *run);
  }

  // The search structure's own count for these rows, and what it costs this
  // process, for the breakdown of the program's memory.
  {
    win32::TSystemClock clock;
    win32::TShortcutReader shortcuts;
    index::TFileStore store(cached_db, clock, shortcuts);
    const Memory before = MemoryOf(::GetCurrentProcess());
    search::TSearchIndex index;
    const auto start = Clock::now();
    app::TIndexSync sync(store, index);
    const double load_ms = MsSince(start);
    store.ReleaseMemory();
    const Memory after = MemoryOf(::GetCurrentProcess());
    const auto use = index.MemoryUse();
    std::printf("search structure at %zu rows: %.1f MB in all, of which text %.1f MB (%.1f bytes an entry beyond "
                "the text); loaded in %.0f ms here; this process's private bytes grew by %.1f MB\n",
                index.Size(), static_cast<double>(use.total_bytes) / 1048576.0,
                static_cast<double>(use.text_bytes) / 1048576.0,
                static_cast<double>(use.total_bytes - use.text_bytes) / static_cast<double>(index.Size()), load_ms,
                after.private_mb - before.private_mb);
  }
  return 0;
}
