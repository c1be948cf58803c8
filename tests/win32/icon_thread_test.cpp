// The icon thread with the real launcher window under Wine: rows of real
// files get the shell's icons and are redrawn; requests of replaced lists
// never reach the shell; icons that arrive too late are destroyed; the
// thread stops at once; typing leaks no GDI or USER object.
#include "win32/icon_thread.h"

#include "win32/main_window.h"
#include "win32/wide.h"
#include "window_fakes.h"
#include "win32_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tindrel::win32 {
namespace {

using ::tindrel::testing::CountGuiObjects;
using ::tindrel::testing::PumpMessagesFor;
using ::tindrel::testing::PumpMessagesUntil;
using ::tindrel::testing::TempFolder;

HINSTANCE ThisModule() { return ::GetModuleHandleW(nullptr); }

// GetIconInfo fails once a handle has been destroyed, and that failure is the answer here. On
// success it makes new bitmaps that belong to the caller, so both are deleted; otherwise each
// probe would leave GDI objects behind.
bool IsLiveIcon(HICON icon) {
  ICONINFO info{};
  if (!::GetIconInfo(icon, &info)) return false;
  if (info.hbmColor) ::DeleteObject(info.hbmColor);
  if (info.hbmMask) ::DeleteObject(info.hbmMask);
  return true;
}

// Measures the colour bitmap, or the mask when the icon has no colour bitmap. A handle that is no
// icon gives 0, which matches none of the sizes the tests expect.
int IconWidth(HICON icon) {
  ICONINFO info{};
  if (!::GetIconInfo(icon, &info)) return 0;
  BITMAP bitmap{};
  ::GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
  if (info.hbmColor) ::DeleteObject(info.hbmColor);
  if (info.hbmMask) ::DeleteObject(info.hbmMask);
  return bitmap.bmWidth;
}

// LoadIconW with a null module returns a system icon shared by all callers, which must not be
// destroyed. CopyIcon makes a private one, so UniqueIcon may own it and IsLiveIcon tells the fate
// of this one icon.
UniqueIcon NewIcon() { return UniqueIcon(::CopyIcon(::LoadIconW(nullptr, IDI_APPLICATION))); }

// A file entry with id 0 whose path is stored as narrow text. The tests give falling hot values in
// the order they write the entries, so an entry's position is also its row number.
index::TFileData FileEntry(std::string name, const std::filesystem::path& path, double hot) {
  index::TFileData entry = testing::Entry(0, std::move(name), index::ftAuto, hot);
  entry.FilePath = Narrow(path.wstring());
  return entry;
}

// An icon loader that records every call and every icon it hands out, and
// can hold the thread inside a load until the test lets it go.
class RecordingLoader {
 public:
  // The event is manual-reset and starts unsignalled. Loads ignore it until Hold sets held_.
  RecordingLoader() : release_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

  // Loads block from now on until Release.
  void Hold() { ::ResetEvent(release_.get()); held_ = true; }
  // held_ stays true, but a manual-reset event stays signalled, so the waiting load and those
  // after it pass without a further call.
  void Release() { ::SetEvent(release_.get()); }
  // A load of this path throws instead.
  void FailOn(std::wstring path) { failing_ = std::move(path); }

  // The closure runs on the icon thread. It records the path, counts the entry, waits if held, and
  // then either throws or hands out a fresh icon. A load that throws therefore appears in Calls
  // but not in Icons.
  TIconLoader Loader() {
    return [this](const std::wstring& path, int) {
      {
        // The lock covers just the push. Kept during the wait below, it would block Calls() on the
        // test's thread for as long as a load is held.
        std::lock_guard lock(mutex_);
        calls_.push_back(path);
      }
      // Counted after the path is recorded, so a test that sees Entered() == 1 also finds that
      // path in Calls().
      ++entered_;
      // The wait ends after ten seconds even without Release, so a test that fails early does not
      // leave the thread waiting for good.
      if (held_) ::WaitForSingleObject(release_.get(), 10000);
      if (path == failing_) throw std::runtime_error("the shell failed");
      UniqueIcon icon = NewIcon();
      std::lock_guard lock(mutex_);
      // Just the handle's value is kept, for later comparison and IsLiveIcon. Ownership goes to
      // the caller with the return.
      icons_.push_back(icon.get());
      return icon;
    };
  }

  int Entered() const { return entered_; }
  // Returns a copy made under the lock, since the icon thread may append while the test compares.
  std::vector<std::wstring> Calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::vector<HICON> Icons() {
    std::lock_guard lock(mutex_);
    return icons_;
  }

 private:
  UniqueKernelHandle release_;
  // Set by the test's thread and read on the icon thread, hence atomic; entered_ goes the other
  // way.
  std::atomic<bool> held_{false};
  std::atomic<int> entered_{0};
  std::wstring failing_;
  // Guards calls_ and icons_.
  std::mutex mutex_;
  std::vector<std::wstring> calls_;
  std::vector<HICON> icons_;
};

// The launcher window with its icon thread, wired as the program wires them.
class IconThreadTest : public ::testing::Test {
 protected:
  IconThreadTest() : files_(L"tindrel-icons") {
    const std::filesystem::path& dir = files_.path();
    // A program with icons of its own: this test, which carries the window's resources.
    wchar_t self[MAX_PATH]{};
    // EXPECT rather than ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor.
    EXPECT_GT(::GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    std::filesystem::copy_file(self, dir / L"tool.exe");
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the shell looks at it.
    std::ofstream(dir / L"notes.txt") << "notes";
    std::filesystem::create_directory(dir / L"folder");
  }

  // The window and the thread need each other: the thread takes the window's handle, and the
  // window's services call the thread. The services therefore look at thread_ when they are
  // called, and whatever the window asks for during its own construction finds no thread and is
  // dropped.
  void Start(TIconLoader loader = LoadShellIcon) {
    TFormMainServices services = parts_.Services();
    services.RequestIcon = [this](TIconRequest request) {
      if (thread_) thread_->Request(std::move(request));
    };
    services.TakeLoadedIcons = [this] { return thread_ ? thread_->TakeLoaded() : std::vector<TLoadedIcon>{}; };
    services.RestIcons = [this] {
      if (thread_) thread_->Rest();
    };
    form_ = std::make_unique<TFormMain>(ThisModule(), std::move(services));
    // Besides the handle and the message, the thread gets a callback for the window's current
    // SyncId. That is the generation a request has to match to still be worth loading.
    thread_ = std::make_unique<TIconThread>(
        form_->handle(), TFormMain::kIconMessage, [this] { return form_->SyncId(); }, std::move(loader));
  }

  // Replaces the whole line in one step. SendMessageW returns after the edit control has handled
  // the text, so two calls in a row need no pumping in between.
  void Type(const wchar_t* text) { ::SendMessageW(form_->EditHandle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)); }

  // Rows of other kinds carry a shared icon and are passed over. An empty list gives true, so this
  // alone does not show that a list was filled.
  bool FileRowsHaveIcons() const {
    for (int i = 0; i < form_->List().Count(); ++i) {
      const TListRow& row = form_->List().Row(i);
      const bool file = row.entry.FileType == index::ftAuto || row.entry.FileType == index::ftManual;
      if (file && !row.owned_icon) return false;
    }
    return true;
  }

  // Every icon the loader made is destroyed, except those rows now hold.
  bool OnlyRowIconsLive(RecordingLoader& loader) const {
    // An icon still on its way to the window is alive and in no row, so the result can be false
    // for a moment. The caller polls for that reason.
    for (HICON icon : loader.Icons()) {
      bool in_row = false;
      for (int i = 0; i < form_->List().Count(); ++i) in_row = in_row || form_->List().Row(i).icon == icon;
      if (!in_row && IsLiveIcon(icon)) return false;
    }
    return true;
  }

  // Declared first and so destroyed last: the files are still there while the window and the
  // thread are taken down.
  TempFolder files_;
  testing::FakeParts parts_;
  testing::FakeSearch& search_ = parts_.search;
  std::unique_ptr<TFormMain> form_;
  std::unique_ptr<TIconThread> thread_;  // declared last: stopped first
};

// The loads are held until the list has been painted once. The same pixels are then counted before
// and after the release, which shows that the arrival of an icon repaints its row.
TEST_F(IconThreadTest, FileAndFolderRowsGetTheShellIconsAndAreRedrawn) {
  const std::filesystem::path& dir = files_.path();
  // The falling hot values fix the rows: 0 to 2 are the program, the text file and the folder, and
  // 3 is the web address.
  search_.entries = {FileEntry("tool.exe", dir / L"tool.exe", 4), FileEntry("notes.txt", dir / L"notes.txt", 3),
                     FileEntry("folder", dir / L"folder", 2), testing::Entry(9, "www.example.com", index::ftUrl, 1)};
  // Held until the list has been painted without icons, so the rows' redraw shows.
  RecordingLoader gate;
  // Held before Start, so no load can slip through before the first painting has been checked.
  gate.Hold();
  Start([&gate, inner = gate.Loader()](const std::wstring& path, int size) {
    inner(path, size);  // waits for the gate; its icon is not the one shown
    return LoadShellIcon(path, size);
  });
  // Shown without taking the activation: another test's window taking it
  // would hide the window, which refills the list.
  ::ShowWindow(form_->handle(), SW_SHOWNOACTIVATE);
  // Called directly to fill the list for the empty line; no text has to change for that.
  form_->edChange();
  PumpMessagesFor(std::chrono::milliseconds(200));

  const HWND list = form_->ListHandle();
  // Pixels of a row's icon box that are not the row's white background.
  const auto icon_pixels = [&](int row) {
    RECT rect{};
    ::SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
    WindowDc dc(list);
    int drawn = 0;
    const int size = form_->IconSize();
    // The icon box starts 17 by 4 units from the row's corner at 96 DPI. MulDiv scales and rounds:
    // at 144 DPI the 17 becomes 25.5 and so 26, and the 4 becomes 6.
    const int left = rect.left + ::MulDiv(17, static_cast<int>(form_->Dpi()), 96);
    const int top = rect.top + ::MulDiv(4, static_cast<int>(form_->Dpi()), 96);
    for (int y = top; y < top + size; ++y) {
      // GetPixel returns CLR_INVALID outside the visible region, and that is not white either. A
      // count of 0 therefore needs the list to be really on the screen.
      for (int x = left; x < left + size; ++x) drawn += ::GetPixel(dc.get(), x, y) != RGB(255, 255, 255);
    }
    return drawn;
  };
  // Fatal, because the rows below are read by index.
  ASSERT_EQ(form_->List().Count(), 4);
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(form_->List().Row(row).icon, nullptr);
    EXPECT_EQ(icon_pixels(row), 0) << "row " << row << " is drawn without an icon at first";
  }
  // The web address has its icon before a single load has finished. The handle is kept to show
  // later that loading left it alone.
  const HICON url_icon = form_->List().Row(3).icon;
  EXPECT_NE(url_icon, nullptr);

  gate.Release();
  ASSERT_TRUE(PumpMessagesUntil([&] { return FileRowsHaveIcons(); }));
  PumpMessagesFor(std::chrono::milliseconds(100));  // the invalidated rows paint
  // Plain handle values, so that they can still be tested after the rows that own the icons are
  // gone.
  std::vector<HICON> shown;
  for (int row = 0; row < 3; ++row) {
    const TListRow& r = form_->List().Row(row);
    // In a file row both fields name one handle, and owned_icon is the one that destroys it. The
    // web address row has icon set to a handle that the row does not own.
    EXPECT_EQ(r.icon, r.owned_icon.get());
    EXPECT_TRUE(IsLiveIcon(r.icon));
    EXPECT_GT(icon_pixels(row), 0) << "row " << row << " is redrawn with its icon";
    shown.push_back(r.icon);
  }
  EXPECT_EQ(form_->List().Row(3).icon, url_icon) << "other kinds keep their shared icon";
  EXPECT_EQ(gate.Calls().size(), 3u) << "one request per file or folder row";

  // The rows own their icons: clearing the list destroys them.
  form_->ClearListBox();
  for (HICON icon : shown) EXPECT_FALSE(IsLiveIcon(icon));
  EXPECT_TRUE(IsLiveIcon(url_icon)) << "a shared icon stays with the window";
}

TEST_F(IconThreadTest, RequestsOfReplacedListsNeverReachTheShellAndLateIconsAreDestroyed) {
  const std::filesystem::path& dir = files_.path();
  // The names decide which texts match: "a" is in the first three but not in box, "box" matches
  // box alone and "gamma" gamma alone. None of the files exists, which does not matter because the
  // recording loader does not open its paths.
  search_.entries = {FileEntry("alpha", dir / L"alpha", 3), FileEntry("banana", dir / L"banana", 2),
                     FileEntry("gamma", dir / L"gamma", 1), FileEntry("box", dir / L"box", 0)};
  RecordingLoader loader;
  loader.Hold();
  Start(loader.Loader());

  Type(L"a");  // alpha, banana, gamma: the thread is held inside alpha's load
  // The list may be replaced only once alpha is inside the loader. Replaced earlier, alpha's
  // request would already be out of date and might never reach the loader.
  ASSERT_TRUE(PumpMessagesUntil([&] { return loader.Entered() == 1; }));
  // Each text starts a new list while the thread is still held. The waiting requests for banana,
  // for gamma of the first list and for box are then out of date, and only the last list's gamma
  // is current.
  Type(L"box");
  Type(L"gamma");
  loader.Release();
  ASSERT_TRUE(PumpMessagesUntil([&] { return FileRowsHaveIcons(); }));
  // Gives an unwanted late load time to show up before the calls are compared.
  PumpMessagesFor(std::chrono::milliseconds(100));

  // Gamma was requested by two lists but loaded once, for the list that is still shown.
  EXPECT_EQ(loader.Calls(), (std::vector<std::wstring>{(dir / L"alpha").wstring(), (dir / L"gamma").wstring()}))
      << "banana and box belong to replaced lists";
  ASSERT_EQ(form_->List().Count(), 1);
  const std::vector<HICON> icons = loader.Icons();
  // Icons are recorded in the order of the loads: 0 is alpha's and 1 is gamma's.
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_FALSE(IsLiveIcon(icons[0])) << "alpha's icon came after its list was replaced";
  EXPECT_EQ(form_->List().Row(0).icon, icons[1]);
}

// A way to empty the rows while a load is running. A lambda without captures converts to the plain
// function pointer.
struct ClearCase {
  const char* name;
  void (*clear)(TFormMain& form);
};
// Lets googletest print the case's name in place of the struct's raw bytes.
void PrintTo(const ClearCase& c, std::ostream* out) { *out << c.name; }

class RowsClearedDuringALoadTest : public IconThreadTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(RowsClearedDuringALoadTest, GetNoIconAndLeakNone) {
  const std::filesystem::path& dir = files_.path();
  search_.entries = {FileEntry("one", dir / L"one", 3), FileEntry("two", dir / L"two", 2)};
  RecordingLoader loader;
  loader.Hold();
  Start(loader.Loader());
  form_->edChange();
  // Row one's load must have begun before the rows are cleared; otherwise no icon would arrive
  // late.
  ASSERT_TRUE(PumpMessagesUntil([&] { return loader.Entered() == 1; }));

  GetParam().clear(*form_);
  loader.Release();
  // Whatever the thread still loads is destroyed on arrival.
  PumpMessagesFor(std::chrono::milliseconds(300));
  ASSERT_TRUE(PumpMessagesUntil([&] { return OnlyRowIconsLive(loader); }));
  for (int i = 0; i < form_->List().Count(); ++i) EXPECT_FALSE(form_->List().Row(i).owned_icon);
  // Clearing the list keeps the generation, so the request for two may still be loaded and give a
  // second icon. After a refill that request is out of date and one icon is all there is. The
  // bound holds for both.
  EXPECT_GE(loader.Icons().size(), 1u);
}

// The last argument turns a case's name into the end of the test's name, so names must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    IconThread, RowsClearedDuringALoadTest,
    ::testing::Values(
        // The list emptied without a new generation: the window drops the icon.
        ClearCase{"ClearListBox", [](TFormMain& form) { form.ClearListBox(); }},
        // A refill with no rows: the thread drops it.
        ClearCase{"RefilledEmpty",
                  [](TFormMain& form) {
                    ::SendMessageW(form.EditHandle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"nothing matches"));
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// An exception that escaped from the thread would end the whole process. That a later row still
// gets its icon shows the thread caught it and went on.
TEST_F(IconThreadTest, AFailedRequestIsDroppedAndTheThreadGoesOn) {
  const std::filesystem::path& dir = files_.path();
  search_.entries = {FileEntry("broken", dir / L"broken", 3), FileEntry("gone.txt", dir / L"gone.txt", 2),
                     FileEntry("notes.txt", dir / L"notes.txt", 1)};
  Start([](const std::wstring& path, int size) {
    if (path.ends_with(L"broken")) throw std::runtime_error("the shell failed");
    return LoadShellIcon(path, size);
  });
  form_->edChange();
  // Requests are served in row order, so once row 2 has its icon the loads for rows 0 and 1 have
  // been tried.
  ASSERT_TRUE(PumpMessagesUntil([&] { return form_->List().Row(2).owned_icon.get() != nullptr; }));
  PumpMessagesFor(std::chrono::milliseconds(100));
  EXPECT_FALSE(form_->List().Row(0).owned_icon);
  // A file that does not exist: no icon or the shell's generic one, whichever the shell gives.
  EXPECT_TRUE(!form_->List().Row(1).owned_icon || IsLiveIcon(form_->List().Row(1).icon));
}

TEST_F(IconThreadTest, OnceTheHiddenWindowsRowsHaveIconsTheThreadEndsAndTheNextRequestStartsOne) {
  // A thread costs about a megabyte under Wine: none waits while the window is hidden.
  const std::filesystem::path& dir = files_.path();
  search_.entries = {FileEntry("tool.exe", dir / L"tool.exe", 4), FileEntry("notes.txt", dir / L"notes.txt", 3)};
  RecordingLoader loader;
  Start(loader.Loader());
  const auto threads = [] { return ::tindrel::testing::ThreadCount(::GetCurrentProcessId()); };
  // Counted with the icon thread already started, so working includes it and working - 1 means
  // that it has ended.
  const int working = threads();

  form_->HideSelf();  // the rows of the empty line ask for their icons, then the thread may rest
  // Both conditions are polled together, because the thread's end comes some time after the last
  // icon has been loaded.
  ASSERT_TRUE(PumpMessagesUntil([&] { return FileRowsHaveIcons() && threads() == working - 1; }))
      << "rows with icons " << FileRowsHaveIcons() << ", threads " << threads() << " of " << working;

  search_.entries.push_back(FileEntry("folder", dir / L"folder", 2));
  form_->edChange();
  // The new folder row can get an icon only through a new request, and that needs a running thread
  // again.
  ASSERT_TRUE(PumpMessagesUntil([&] { return FileRowsHaveIcons(); }));
  EXPECT_EQ(form_->List().Count(), 3);
  EXPECT_EQ(threads(), working) << "the new thread works until the next rest";
}

// Uses the thread without the launcher window; form_ and thread_ of the fixture stay empty.
TEST_F(IconThreadTest, StopEndsAfterTheLoadInProgressHoweverLongTheQueue) {
  RecordingLoader loader;
  loader.Hold();
  // A message-only window of a system class is enough as the receiver. It ignores the thread's
  // message, so the loaded icon is never taken and stays with the thread object.
  const HWND sink = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(sink, nullptr);
  UniqueWindow sink_owner(sink);
  // The callback gives 7, the generation of the requests below. None of them is out of date, so
  // only the stop can cut the queue short.
  auto thread = std::make_unique<TIconThread>(sink, WM_APP, [] { return 7; }, loader.Loader());
  for (int row = 0; row < 10000; ++row) thread->Request(TIconRequest{7, row, L"c:\\x" + std::to_wstring(row), 16});
  ASSERT_TRUE(PumpMessagesUntil([&] { return loader.Entered() == 1; }));

  std::atomic<bool> stopped = false;
  // Stop waits for the load in progress. Called on this thread it would keep the test from
  // reaching Release.
  std::thread stopper([&] {
    thread->Stop();
    stopped = true;
  });
  PumpMessagesFor(std::chrono::milliseconds(300));
  EXPECT_FALSE(stopped) << "the load in progress finishes first";
  loader.Release();
  // Joined before the calls are counted, so Stop has returned and no load is running.
  stopper.join();

  EXPECT_EQ(loader.Calls().size(), 1u) << "nothing after the stop request";
  // A request after Stop is harmless: the count of calls stays at one.
  thread->Request(TIconRequest{7, 0, L"c:\\late", 16});
  // Destroys the thread object, and with it the icon still waiting to be taken, before the handle
  // is tested below.
  thread.reset();
  EXPECT_EQ(loader.Calls().size(), 1u);
  ASSERT_EQ(loader.Icons().size(), 1u);
  EXPECT_FALSE(IsLiveIcon(loader.Icons()[0])) << "the icon nobody took goes with the thread";
}

// A call of SetRowIcon and its outcome. With kept false the icon must be destroyed and the row
// must stay as it was.
struct SetRowIconCase {
  const char* name;
  std::int32_t generation_offset;  // from the current SyncId
  int row;
  bool kept;
};
void PrintTo(const SetRowIconCase& c, std::ostream* out) { *out << c.name; }

class SetRowIconTest : public ::testing::TestWithParam<SetRowIconCase> {};

// Calls SetRowIcon directly, with no icon thread running, so a file row has an icon only if the
// test gives it one.
TEST_P(SetRowIconTest, InstallsOnlyACurrentIconInAFileRowWithoutOne) {
  testing::FakeParts parts;
  parts.search.entries = {testing::Entry(1, "file.txt", index::ftAuto, 3),
                          testing::Entry(2, "Calculator", index::ftInner, 2),
                          testing::Entry(3, "with icon.txt", index::ftManual, 1)};
  TFormMain form(ThisModule(), parts.Services());
  form.edChange();
  UniqueIcon first = NewIcon();
  const HICON first_icon = first.get();
  // Row 2 gets its own icon first. It is the row for the case in which a second icon must be
  // refused.
  form.SetRowIcon(form.SyncId(), 2, std::move(first));
  ASSERT_EQ(form.List().Row(2).icon, first_icon);

  const SetRowIconCase& c = GetParam();
  UniqueIcon icon = NewIcon();
  // Noted before the move, after which icon is empty.
  const HICON handle = icon.get();
  // The cases include rows -1 and 3, which must not be read, so the range is checked first.
  const HICON before = c.row >= 0 && c.row < 3 ? form.List().Row(c.row).icon : nullptr;
  form.SetRowIcon(form.SyncId() + c.generation_offset, c.row, std::move(icon));

  // A refused icon has to be dead as soon as the call returns; nobody else holds it.
  EXPECT_EQ(IsLiveIcon(handle), c.kept);
  if (c.row >= 0 && c.row < 3) {
    EXPECT_EQ(form.List().Row(c.row).icon, c.kept ? handle : before);
  }
  // Holds in each case, also in the one that offers row 2 a second icon.
  EXPECT_EQ(form.List().Row(2).icon, first_icon);
  EXPECT_TRUE(IsLiveIcon(first_icon));
}

// The list has rows 0 to 2, so 3 is the first row past its end. Offset -1 stands for a list that
// has since been replaced.
INSTANTIATE_TEST_SUITE_P(IconThread, SetRowIconTest,
                         ::testing::Values(SetRowIconCase{"CurrentFileRow", 0, 0, true},
                                           SetRowIconCase{"EarlierList", -1, 0, false},
                                           SetRowIconCase{"RowGone", 0, 3, false},
                                           SetRowIconCase{"NegativeRow", 0, -1, false},
                                           SetRowIconCase{"SharedIconRow", 0, 1, false},
                                           SetRowIconCase{"RowWithItsIcon", 0, 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ShellIconSizeCase {
  const char* name;
  int wanted;
};
void PrintTo(const ShellIconSizeCase& c, std::ostream* out) { *out << c.name; }

class LoadShellIconTest : public ::testing::TestWithParam<ShellIconSizeCase> {};

TEST_P(LoadShellIconTest, GivesTheSmallestShellSizeThatCovers) {
  // The shell's icon functions need COM on the calling thread, and here the load runs on the
  // test's own thread.
  const ComApartment apartment;
  wchar_t self[MAX_PATH]{};
  ASSERT_GT(::GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  const int small = ::GetSystemMetrics(SM_CXSMICON);
  const int large = ::GetSystemMetrics(SM_CXICON);
  const int wanted = GetParam().wanted;
  // With system sizes of 16 and 32, a wanted 16 gives 16, 20 and 32 give 32, and 40 and 48 give
  // 48. The icon may be larger than wanted but not smaller.
  const int expected = wanted <= small ? small : wanted <= large ? large : 48;
  const UniqueIcon icon = LoadShellIcon(self, wanted);
  ASSERT_TRUE(icon);
  EXPECT_EQ(IconWidth(icon.get()), expected);
}

INSTANTIATE_TEST_SUITE_P(IconThread, LoadShellIconTest,
                         ::testing::Values(ShellIconSizeCase{"At96Dpi", 16}, ShellIconSizeCase{"At120Dpi", 20},
                                           ShellIconSizeCase{"At200Dpi", 32}, ShellIconSizeCase{"At250Dpi", 40},
                                           ShellIconSizeCase{"At300Dpi", 48}),
                         [](const auto& info) { return std::string(info.param.name); });

// A missing path gives an empty icon rather than an exception, so the caller has to test the
// result.
TEST(LoadShellIconMissingTest, APathThatDoesNotExistHasNoIcon) {
  const ComApartment apartment;
  EXPECT_FALSE(LoadShellIcon(L"c:\\no such folder\\no such file.txt", 16));
}

TEST_F(IconThreadTest, TypingAThousandQueriesLeaksNoGdiOrUserObject) {
  const std::filesystem::path& dir = files_.path();
  // All six names contain an "o", so that query lists them all. Two pairs of rows share a path,
  // yet each file row still needs an icon it owns.
  search_.entries = {FileEntry("tool.exe", dir / L"tool.exe", 5), FileEntry("notes.txt", dir / L"notes.txt", 4),
                     FileEntry("folder", dir / L"folder", 3), FileEntry("tool copy.exe", dir / L"tool.exe", 2),
                     FileEntry("more notes.txt", dir / L"notes.txt", 1), testing::Entry(9, "tools.example.com", index::ftUrl, 0)};
  Start();
  // The rows of one query with their icons; the first round also fills the shell's caches.
  const auto settle = [&](const wchar_t* text) {
    Type(text);
    // A fatal assertion in a lambda leaves just the lambda; the test itself would go on.
    ASSERT_TRUE(PumpMessagesUntil([&] { return FileRowsHaveIcons(); }));
    PumpMessagesFor(std::chrono::milliseconds(50));
  };
  settle(L"o");
  // Counted after the same query that ends the test, so both counts include the same rows with
  // their icons and a difference is a leak.
  const ::tindrel::testing::GuiObjectCounts start = CountGuiObjects();

  const std::wstring letters = L"tools notes folder";
  for (int query = 0; query < 1000; ++query) {
    Type(L"");
    // One to three characters typed one at a time: a new list at every key.
    const size_t from = static_cast<size_t>(query) % letters.size();
    // Query 4 starts at index 4 and types two characters, since 4 % 3 is 1: "s" and a space. Query
    // 17 starts at the last of the 18 characters, where the second condition stops it after one.
    for (size_t i = from; i < from + 1 + query % 3 && i < letters.size(); ++i) {
      ::SendMessageW(form_->EditHandle(), WM_CHAR, letters[i], 0);
    }
    // One query in fifty waits for its icons. The others go on at once, so lists are replaced
    // while their icons are still being loaded.
    if (query % 50 == 0) {
      ASSERT_TRUE(PumpMessagesUntil([&] { return FileRowsHaveIcons(); })) << "query " << query;
    } else {
      PumpMessagesFor(std::chrono::milliseconds(0));
    }
  }
  settle(L"o");

  EXPECT_EQ(CountGuiObjects(), start);
}

}  // namespace
}  // namespace tindrel::win32
