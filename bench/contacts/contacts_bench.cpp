// The contact syncs at 5,000 contacts, against the stand-ins registered in the
// prefix as the address-book library and Outlook: a full sync into an empty
// index, a second sync with nothing changed, and one with one contact
// changed; the calls into the library or Outlook per contact. Then how a
// burst of writes of the address-book file reaches the watch (the spread of
// the reports the settle delay must cover), and the time from the last
// write to the end of the sync that follows.
//
// Run under Wine (a display is not needed):
//   build/windows/wine-run build/windows/bench/contacts/contacts_bench.exe
#include "contacts/outlook_sync.h"
#include "contacts/wab_sync.h"
#include "stand_ins/stand_in_registration.h"
#include "win32_test_support.h"
#include "win32/file_system.h"
#include "win32/handles.h"
#include "win32/locale_format.h"
#include "win32/outlook_automation.h"
#include "win32/registry_reader.h"
#include "win32/shell_folders.h"
#include "win32/shell_notify.h"
#include "win32/shortcut_reader.h"
#include "win32/system_clock.h"
#include "win32/wab_api.h"
#include "win32/window_timer.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace tindrel;
using Clock = std::chrono::steady_clock;

constexpr int kContacts = 5000;

// Names of two or three Chinese characters or Latin given and family names.
std::string NameOf(int i) {
  // The index at the end keeps every name distinct, although the name parts repeat. For i = 2500:
  // 2500 % 8 = 4 gives 陈, 312 % 10 = 2 gives 娜 and 31 % 10 = 1 gives 芳, so the name is 陈娜芳2500.
  static const char* const kFamily[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄"};
  static const char* const kGiven[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋"};
  static const char* const kLatin[] = {"Anna", "Bruno", "Chloé", "David", "Emma", "Felix", "Grace", "Hugo"};
  if (i % 2 == 0) {
    return std::string(kFamily[i % 8]) + kGiven[(i / 8) % 10] + kGiven[(i / 80) % 10] + std::to_string(i);
  }
  return std::string(kLatin[i % 8]) + " Smith" + std::to_string(i);
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

long StandInCalls(const wchar_t* module) {
  // GetModuleHandleW neither loads the module nor adds a reference, so there is nothing to free. A
  // module not loaded yet counts as 0 calls, which lets a reading taken before the first sync
  // serve as the baseline.
  const HMODULE library = ::GetModuleHandleW(module);
  if (library == nullptr) return 0;
  using Calls = long(WINAPI*)();
  const auto calls = reinterpret_cast<Calls>(reinterpret_cast<void*>(::GetProcAddress(library, "StandInCalls")));
  return calls ? calls() : 0;
}

template <typename Sync>
void Measure(const char* what, const wchar_t* module, Sync&& sync) {
  // The counter is read outside the timed span, and the difference is taken because the count runs
  // on from one sync to the next.
  const long calls_before = StandInCalls(module);
  const auto start = Clock::now();
  const auto counts = sync();
  const double seconds = Seconds(Clock::now() - start);
  const long calls = StandInCalls(module) - calls_before;
  // An empty result prints -1 in each column, which keeps it apart from a sync that found nothing
  // to do. The calls are divided by the contacts alone, without the distribution lists: 10,000
  // calls would show as 2.0.
  std::printf("  %-34s %7.3f s  (%d added, %d updated, %d unchanged, %d removed)  %.1f calls per contact\n", what,
              seconds, counts ? counts->inserted : -1, counts ? counts->updated : -1,
              counts ? counts->unchanged : -1, counts ? counts->removed : -1,
              static_cast<double>(calls) / kContacts);
  std::fflush(stdout);
}

// Pass -1 to change no contact, since no index matches it.
std::vector<std::string> WabFixture(int changed) {
  std::vector<std::string> lines;
  for (int i = 0; i < kContacts; ++i) {
    lines.push_back("mailuser");
    lines.push_back("3001001F=" + NameOf(i));
    lines.push_back("3A06001F=Given");
    lines.push_back("3003001F=c" + std::to_string(i) + "@example.cn");
    // The base of 10000000 keeps the part after 138 at eight digits. With changed = 2500, that
    // contact's number goes from 13810002500 to 13810002501 and all other lines stay the same.
    lines.push_back("3A1C001F=138" + std::to_string(10000000 + i + (i == changed ? 1 : 0)));
    lines.push_back("3A16001F=Company");
    lines.push_back("0FF90102=01000000");
    // One element holds two lines here, so the vector's size is not the number of lines. Indexes
    // 0, 100, ... 4900 give 50 lists.
    if (i % 100 == 0) lines.push_back("distlist\n3001001E=List" + std::to_string(i));
  }
  return lines;
}

std::vector<std::string> OutlookFixture(int changed) {
  // The store line comes once, ahead of all contacts.
  std::vector<std::string> lines = {"store C:\\Mail\\Outlook.pst"};
  for (int i = 0; i < kContacts; ++i) {
    lines.push_back("contact");
    lines.push_back("FullName=" + NameOf(i));
    lines.push_back("Email1Address=c" + std::to_string(i) + "@example.cn");
    lines.push_back("MobileTelephoneNumber=138" + std::to_string(10000000 + i + (i == changed ? 1 : 0)));
    if (i % 100 == 0) lines.push_back("distlist\nDLName=List" + std::to_string(i));
  }
  return lines;
}

}  // namespace

int main() {
  // Declared first, so it is destroyed last, after the objects below that may still hold COM
  // interfaces.
  win32::ComApartment apartment;
  testing::TempFolder folder(L"tindrel_contacts_bench");
  win32::TSystemClock clock;
  win32::TShortcutReader shortcuts;
  index::TFileStore store(folder.path() / "Tindrel.db", clock, shortcuts);
  store.SyncDb();
  int errors = 0;
  // Captures the counter by reference, so errors must outlive the watcher and the timer that are
  // given this sink.
  const win32::ExceptionSink sink = [&errors](std::exception_ptr) { ++errors; };
  win32::TFolderWatcher watcher(sink);
  win32::TWindowTimer timer(sink);
  win32::TRegistryReader registry;
  win32::TWin32LocaleFormat locale;
  settings::TSettings settings;
  settings.AutoIndexWindowsAddressBook = settings.AutoIndexOutlookContacts = true;

  std::printf("Address book, %d contacts (and %d distribution lists)\n", kContacts, kContacts / 100);
  testing::WabStandIn wab(folder.path() / "Address Book" / "bench.wab");
  wab.Write(WabFixture(-1));
  win32::TWabApi library;
  contacts::TWabSync wab_sync(store, settings, {&library, &registry, &locale, &clock, &watcher, &timer});
  Measure("full sync into an empty index", L"wab_stand_in.dll", [&] { return wab_sync.SyncWab(); });
  Measure("second sync, nothing changed", L"wab_stand_in.dll", [&] { return wab_sync.SyncWab(); });
  // Changes contact 2500 only; the rest of the book is the same as before.
  wab.Write(WabFixture(kContacts / 2));
  Measure("sync with one contact changed", L"wab_stand_in.dll", [&] { return wab_sync.SyncWab(); });

  // A save writes the book several times; the watch's reports of it.
  wab_sync.StartWatchWab();
  std::vector<Clock::time_point> reports;
  // A second watch on the folder, beside the sync's own, that only notes when each report is
  // handled. It ignores notices of lost reports.
  auto report_watch = watcher.Watch(win32::Narrow((folder.path() / "Address Book").wstring()),
                                    contacts::TWabSync::kNotifyEvents,
                                    [&](platform::TShellNotifyEvent, const std::string&, const std::string&) {
                                      reports.push_back(Clock::now());
                                    },
                                    [](const std::string&) {});
  // Built before the clock starts, so its cost stays out of the burst. Against the book last
  // synced two contacts differ: 1666 has a new number and 2500 has its first one back.
  const std::vector<std::string> changed = WabFixture(kContacts / 3);
  const auto burst = Clock::now();
  for (int i = 0; i < 4; ++i) wab.Write(changed);
  const auto last_write = Clock::now();
  // Both conditions are needed: the timer can be off before a report has started it, and the
  // fourth report can arrive while the settle delay still runs. After 30 seconds the wait ends
  // anyway, and the times below are then printed as they stand.
  testing::PumpMessagesUntil([&] { return reports.size() >= 4 && !timer.Enabled(); }, std::chrono::seconds(30));
  const auto synced = Clock::now();
  // back() needs at least one report, and the wait may have ended without any.
  if (!reports.empty()) {
    std::printf("  4 writes in %.3f s: %zu reports, the last %.3f s after the first write\n",
                Seconds(last_write - burst), reports.size(), Seconds(reports.back() - burst));
  }
  // The figure includes the settle delay itself, not just the work of the sync.
  std::printf("  last write to the end of the one sync (settle delay %lld ms): %.3f s\n",
              static_cast<long long>(contacts::TWabSync::kSettleDelay.count()), Seconds(synced - last_write));
  // Both watches end here, before the Outlook syncs are timed with the same watcher and timer.
  report_watch.reset();
  wab_sync.StopWatchWab();

  std::printf("Outlook, %d contacts (and %d distribution lists)\n", kContacts, kContacts / 100);
  testing::OutlookStandIn outlook_stand_in(folder.path() / "outlook.txt");
  outlook_stand_in.Write(OutlookFixture(-1));
  win32::TOutlookAutomation outlook;
  win32::TSpecialFolders special;
  win32::TFileSystem files;
  contacts::TOutlookSync outlook_sync(store, settings, {&outlook, &special, &files, &clock, &watcher, &timer});
  Measure("full sync into an empty index", L"outlook_stand_in.dll", [&] { return outlook_sync.SyncOutlook(); });
  Measure("second sync, nothing changed", L"outlook_stand_in.dll", [&] { return outlook_sync.SyncOutlook(); });
  // Again contact 2500, so this step matches the address book's third one.
  outlook_stand_in.Write(OutlookFixture(kContacts / 2));
  Measure("sync with one contact changed", L"outlook_stand_in.dll", [&] { return outlook_sync.SyncOutlook(); });
  if (errors != 0) std::printf("%d errors reached the exception sink\n", errors);
  // Only errors that reached the sink decide the exit code; the timings never do.
  return errors == 0 ? 0 : 1;
}
