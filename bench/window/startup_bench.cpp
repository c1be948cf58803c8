// The real tindrel.exe over an index of 1,000,000 entries: from starting the
// process to its window answering the main hot key with the 14 hottest rows,
// on a plain start and on the first start of a day (when the daily decay of
// Hot is due); the time to the exact rows of a typed word; the process's
// memory once it has settled, hidden; the pop-up and typing times.
//
// Run (in a display, under Wine):
//   window_startup_bench.exe PATH\tindrel.exe [PATH\other\tindrel.exe ...] [FOLDER]
// The database (names from words and numbers, 5% Chinese, Hot above 0 for
// 30% of them, paths a few folders deep) is built once into FOLDER\cache
// (default: "startup-bench" beside this program, in the build folder). Each
// program starts once on a copy of it first and is closed: that start is
// printed apart, since what a first start does once (bringing the file to
// its layout, spelling names anew, writing the search's snapshot) is not in
// the later ones. The files it leaves are copied to FOLDER\run with the
// program for every later start. Several programs (before and after a
// change) are measured in turns in one run, each figure with the load
// average of the machine beside it. The settings name a small folder of
// their own to watch, so that no drive of the machine is watched.
#include "app/index_sync.h"
#include "entry_generator.h"
#include "process_memory.h"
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

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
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
// Pop-ups, each typing every query, while the first start of a day decays.
constexpr int kPopupsWhileDecaying = 3;
constexpr const wchar_t* kQueries[] = {L"report 201", L"setup help", L"jsb wdgz x", L"zzqqxxjjvv", L"chrome.exe"};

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
  const std::u8string watched = (folder / L"files").u8string();
  config.WriteString("IncludeDir", std::string(watched.begin(), watched.end()));
  config.WriteDate(settings::kLastAdjustTimeKey, last_adjust);
  config.Flush();
}

// "YYYY-MM-DD", as the settings file writes a date.
std::string DateText(std::chrono::sys_days day) {
  const std::chrono::year_month_day ymd(day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()));
  return text;
}

// Whether the settings file in `folder` holds `date` as the day of the last
// decay: the program writes it once the decay is complete. The file is read
// as text, shared for deletion, so that the program can replace it meanwhile,
// and never through the settings store, which would put a half-written file
// aside.
bool DecayRecorded(const fs::path& folder, const std::string& date) {
  const fs::path file = folder / std::string(settings::kConfigFileName);
  win32::UniqueFile handle(::CreateFileW(file.c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle) return false;
  std::string text(4096, '\0');
  DWORD read = 0;
  if (!::ReadFile(handle.get(), text.data(), static_cast<DWORD>(text.size()), &read, nullptr)) return false;
  text.resize(read);
  return text.find("<LastAdjustTime>" + date + "<") != std::string::npos;
}

// The machine's load average, beside every figure (the machine is shared).
std::string LoadAverage() {
  std::ifstream file("Z:\\proc\\loadavg");
  std::string one, five, fifteen;
  file >> one >> five >> fifteen;
  return one.empty() ? std::string("unknown") : one + " " + five + " " + fifteen;
}

using Memory = bench::TProcessMemory;

double CpuMs(HANDLE process) {
  FILETIME created{}, exited{}, kernel{}, user{};
  ::GetProcessTimes(process, &created, &exited, &kernel, &user);
  const auto ticks = [](FILETIME t) { return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;
}

// Waits until the process has used no processor time for a second and its
// working set held within a megabyte for two (its background work is done),
// at most 300 s. Wine does not always report another process's processor
// time, so the working set, which grows while rows are read, is watched too.
void WaitUntilIdle(HANDLE process) {
  const auto deadline = Clock::now() + std::chrono::seconds(300);
  double cpu_before = CpuMs(process);
  double working_before = bench::ProcessMemory(process).working_mb;
  int quiet = 0;
  while (Clock::now() < deadline) {
    ::Sleep(1000);
    const double cpu = CpuMs(process);
    const double working = bench::ProcessMemory(process).working_mb;
    quiet = cpu - cpu_before < 20 && std::abs(working - working_before) < 1.0 ? quiet + 1 : 0;
    if (quiet == 2) return;
    cpu_before = cpu;
    working_before = working;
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

// Types every query in turn, clearing the line after each; the keys' times
// go to `keys`.
void TypeQueries(const Window& w, std::vector<double>& keys) {
  for (const wchar_t* query : kQueries) {
    const std::vector<double> times = TypeWord(w, query);
    keys.insert(keys.end(), times.begin(), times.end());
    ClearLine(w);
  }
}

struct Run {
  std::string load;  // the machine's load average at the start
  double window_ms = 0;
  double answer_ms = 0;
  double word_ms = 0;
  bool word_exact = false;
  std::optional<double> decay_ms;  // when the decay's mark was written
  Memory settled;
  Memory hidden;
  int hidden_threads = 0;
  std::vector<double> popups;
  std::vector<double> keys;
};

// One start of the program in `run_folder`. `decay_date`: the date the
// program writes as its mark once a due decay is complete, waited for.
std::optional<Run> StartOnce(const fs::path& run_folder, const std::vector<std::wstring>& expected,
                             bool popups_and_typing, const std::optional<std::string>& decay_date = std::nullopt,
                             bool until_snapshot = false) {
  Run run;
  run.load = LoadAverage();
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

  if (decay_date) {
    // The window in use while the day's decay writes: pop-ups and typing.
    for (int i = 0; i < kPopupsWhileDecaying; ++i) {
      const auto shown = Clock::now();
      ToggleAndWait(w, true);
      run.popups.push_back(MsSince(shown));
      TypeQueries(w, run.keys);
      ToggleAndWait(w, false);
    }
    auto next_look = Clock::now();
    const auto recorded = [&] {
      if (Clock::now() < next_look) return false;
      next_look = Clock::now() + std::chrono::milliseconds(250);
      return DecayRecorded(run_folder, *decay_date);
    };
    if (PollUntil(recorded, std::chrono::seconds(600))) {
      run.decay_ms = MsSince(start);
    } else {
      std::printf("the decay was not recorded within 600 s\n");
    }
  }
  WaitUntilIdle(process.get());
  run.settled = bench::ProcessMemory(process.get());
  if (popups_and_typing) {
    for (int i = 0; i < kPopups; ++i) {
      ::Sleep(100);
      const auto shown = Clock::now();
      ToggleAndWait(w, true);
      run.popups.push_back(MsSince(shown));
      if (i == 0) TypeQueries(w, run.keys);
      ToggleAndWait(w, false);
    }
  } else {
    ToggleAndWait(w, true);
    ToggleAndWait(w, false);
  }
  // The hide trims the working set once the window is hidden.
  ::Sleep(1500);
  run.hidden = bench::ProcessMemory(process.get());
  run.hidden_threads = testing::ThreadCount(info.dwProcessId);

  // A program that writes the search's snapshot has it written before it
  // is closed, however long its first load took.
  if (until_snapshot) PollUntil([&] { return fs::exists(run_folder / L"Tindrel.search"); }, std::chrono::seconds(60));
  ::PostMessageW(w.main, WM_CLOSE, 0, 0);
  if (::WaitForSingleObject(process.get(), 30000) != WAIT_OBJECT_0) {
    std::printf("the program did not end; terminated\n");
    ::TerminateProcess(process.get(), 1);
  }
  return run;
}

void Print(const std::string& name, const Run& run) {
  std::printf("%s  (load average %s)\n", name.c_str(), run.load.c_str());
  std::printf("  window created                 %8.0f ms\n", run.window_ms);
  std::printf("  hot key answered with 14 rows  %8.0f ms\n", run.answer_ms);
  std::printf("  typed word answered            %8.0f ms  (%s)\n", run.word_ms,
              run.word_exact ? "exact rows" : "ROWS DIFFER FROM THE STATEMENT");
  if (run.decay_ms) std::printf("  decay complete and recorded    %8.0f ms\n", *run.decay_ms);
  std::printf("  settled, hidden: working set %6.1f MB, private %6.1f MB\n", run.settled.working_mb,
              run.settled.private_mb);
  std::printf("  after show and hide (trimmed): working set %6.1f MB, private %6.1f MB, %d threads\n",
              run.hidden.working_mb, run.hidden.private_mb, run.hidden_threads);
}

// Closes the program in `run_folder` (started with the settings and
// index there) once it has settled, and keeps the index it leaves as
// `kept`: what the program does once at a first start is then done.
bool Prepare(const fs::path& run_folder, const fs::path& kept, const std::vector<std::wstring>& expected,
             const std::string& name) {
  const auto run = StartOnce(run_folder, expected, false, std::nullopt, true);
  if (!run) return false;
  Print("first start on this index (its layout brought up to date, no snapshot)" + name, *run);
  const fs::path db = run_folder / L"Tindrel.db";
  if (fs::exists(run_folder / L"Tindrel.db-wal")) {
    index::sql::Connection(db, index::sql::OpenMode::kExisting).Execute("PRAGMA wal_checkpoint(TRUNCATE)");
  }
  fs::remove(kept);
  fs::copy_file(db, kept);
  // The search's snapshot it wrote, if it writes one, goes with the index.
  const fs::path kept_snapshot = fs::path(kept).replace_extension(L".search");
  fs::remove(kept_snapshot);
  if (fs::exists(run_folder / L"Tindrel.search")) fs::copy_file(run_folder / L"Tindrel.search", kept_snapshot);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::vector<fs::path> programs;
  std::optional<fs::path> folder_arg;
  for (int i = 1; i < argc; ++i) {
    const fs::path arg = argv[i];
    if (arg.extension() == L".exe") {
      programs.push_back(arg);
    } else {
      folder_arg = arg;
    }
  }
  if (programs.empty()) {
    std::printf("usage: window_startup_bench PATH\\tindrel.exe [PATH\\other\\tindrel.exe ...] [FOLDER]\n");
    return 2;
  }
  wchar_t self[MAX_PATH]{};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  const fs::path folder = folder_arg ? *folder_arg : fs::path(self).parent_path() / L"startup-bench";
  const fs::path cache = folder / L"cache";
  const fs::path run_folder = folder / L"run";
  fs::create_directories(cache);
  fs::create_directories(run_folder / L"files");
  const fs::path cached_db = cache / L"Tindrel.db";
  BuildIfMissing(cached_db);
  const std::vector<std::wstring> expected = ExpectedNames(cached_db, kTypedWord);

  const auto prepare = [&](const fs::path& exe, const std::optional<fs::path>& db, std::chrono::sys_days last_adjust) {
    for (const wchar_t* name :
         {L"tindrel.exe", L"Tindrel.db", L"Tindrel.db-wal", L"Tindrel.db-shm", L"Tindrel.xml", L"Tindrel.search"}) {
      fs::remove(run_folder / name);
    }
    fs::copy_file(exe, run_folder / L"tindrel.exe");
    if (db) fs::copy_file(*db, run_folder / L"Tindrel.db");
    if (db && fs::exists(fs::path(*db).replace_extension(L".search"))) {
      fs::copy_file(fs::path(*db).replace_extension(L".search"), run_folder / L"Tindrel.search");
    }
    WriteSettings(run_folder, last_adjust);
  };
  const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  const auto name_of = [&](std::size_t i) {
    return programs.size() == 1 ? std::string() : " [" + programs[i].parent_path().filename().string() + "]";
  };
  // The file's date is the local date; a day's margin either side is enough
  // to say "not due" and "due".
  std::vector<fs::path> prepared;
  for (std::size_t i = 0; i < programs.size(); ++i) {
    prepared.push_back(folder / (L"prepared-" + std::to_wstring(i) + L".db"));
    prepare(programs[i], cached_db, today + std::chrono::days(1));
    if (!Prepare(run_folder, prepared.back(), expected, name_of(i))) return 1;
  }
  for (std::size_t i = 0; i < programs.size(); ++i) {
    prepare(programs[i], prepared[i], today + std::chrono::days(1));
    if (const auto run = StartOnce(run_folder, expected, true)) {
      Print("plain start" + name_of(i), *run);
      bench::PrintTimes("pop-up (hot key to 14 rows)", run->popups);
      bench::PrintTimes("typing (key to list refilled)", run->keys);
    }
  }
  for (std::size_t i = 0; i < programs.size(); ++i) {
    prepare(programs[i], prepared[i], today - std::chrono::days(2));
    if (const auto run = StartOnce(run_folder, expected, false, DateText(today))) {
      Print("first start of the day (decay due)" + name_of(i), *run);
      bench::PrintTimes("pop-up while the decay runs", run->popups);
      bench::PrintTimes("typing while the decay runs", run->keys);
    }
  }
  // What the program holds with next to nothing in its index: the rest of
  // the memory breakdown.
  prepare(programs.back(), std::nullopt, today + std::chrono::days(1));
  if (const auto run = StartOnce(run_folder, {}, false)) Print("empty index" + name_of(programs.size() - 1), *run);

  // The search structure's own count for these rows, and what it costs this
  // process, for the breakdown of the program's memory.
  {
    win32::TSystemClock clock;
    win32::TShortcutReader shortcuts;
    index::TFileStore store(cached_db, clock, shortcuts);
    const Memory before = bench::ProcessMemory(::GetCurrentProcess());
    search::TSearchIndex index;
    const auto start = Clock::now();
    app::TIndexSync sync(store, index);
    const double load_ms = MsSince(start);
    store.ReleaseMemory();
    const Memory after = bench::ProcessMemory(::GetCurrentProcess());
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
