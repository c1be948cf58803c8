// The address-book reader and sync through the real library loader and
// calls, against the stand-in library registered where Windows keeps the
// address book's: the library from DLLPath, the book from "Wab File Name".
#include "win32/wab_api.h"

#include "contacts/wab_sync.h"
#include "contacts/win_address_book.h"
#include "stand_ins/stand_in_registration.h"
#include "win32_test_support.h"
#include "win32/error.h"
#include "win32/handles.h"
#include "win32/locale_format.h"
#include "win32/registry_reader.h"
#include "win32/shell_notify.h"
#include "win32/system_clock.h"
#include "win32/shortcut_reader.h"
#include "win32/wide.h"
#include "win32/window_timer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

namespace tindrel::win32 {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using tindrel::testing::PumpMessagesUntil;

// Text of the local date of a UTC file time, the way the reader shows it.
std::string ShortDateOf(std::uint64_t file_time) {
  TWin32LocaleFormat locale;
  return locale.ShortDate(locale.FileTimeToLocal(file_time));
}

// The UTC file time of local midnight on a day.
std::uint64_t LocalMidnight(WORD year, WORD month, WORD day) {
  SYSTEMTIME local{year, month, 0, day, 0, 0, 0, 0};
  SYSTEMTIME utc{};
  EXPECT_TRUE(::TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc));
  FILETIME ft{};
  EXPECT_TRUE(::SystemTimeToFileTime(&utc, &ft));
  return (std::uint64_t{ft.dwHighDateTime} << 32) | ft.dwLowDateTime;
}

class WabApiTest : public ::testing::Test {
 protected:
  WabApiTest() : folder(L"tindrel_wab"), wab(folder.path() / "Address Book" / "li.wab") {}

  tindrel::testing::TempFolder folder;
  tindrel::testing::WabStandIn wab;
  TRegistryReader registry;
  TWin32LocaleFormat locale;
};

TEST_F(WabApiTest, ContactsAndTheirPropertiesComeFromTheLibraryTheRegistryNames) {
  const std::uint64_t midnight = LocalMidnight(1990, 12, 31);
  wab.Write({"mailuser", "3001001F=张三", "3003001E=zs@x.cn", "3A1C001E=13800138000", "3A08000A=8004010F",
             "0FF90102=01000000", "8001000B=1", "80010048=", "3A420040=" + std::to_string(midnight),
             "distlist", "3001001E=Team", "mailuser", "3001001E=Élodie Dupont"});
  TWabApi library;
  ASSERT_TRUE(library.WabApiLoaded());
  contacts::TWinAddressBook book(library, registry, locale);
  ASSERT_TRUE(book.connect());
  book.setToDefaultAddressBook();
  EXPECT_EQ(book.fileName(), Narrow(wab.book().wstring()));
  book.loadFile();
  // Names outside the ANSI code page come through: text is read as Unicode.
  EXPECT_THAT(book.contacts(), ElementsAre("张三", "Élodie Dupont"));

  book.getPropertiesOf("张三");
  EXPECT_THAT(book.properties(),
              ElementsAre("DISPLAY_NAME=张三", "EMAIL_ADDRESS=zs@x.cn", "MOBILE_TELEPHONE_NUMBER=13800138000",
                          "BUSINESS_TELEPHONE_NUMBER=", "RECORD_KEY=[Binary - Size: 4 bytes] (00000001)", "[8001]=1",
                          "[8001]=[Unknown type 48]", "BIRTHDAY=" + ShortDateOf(midnight)));
  book.getPropertiesOf("élodie dupont");
  EXPECT_THAT(book.properties(), ElementsAre("DISPLAY_NAME=Élodie Dupont"));
}

TEST_F(WabApiTest, ALibraryWithoutUnicodeIsReadAsEightBitText) {
  wab.Write({"ansi-only", "mailuser", "3001001E=Li Lei", "3003001F=ll@x.cn"});
  TWabApi library;
  contacts::TWinAddressBook book(library, registry, locale);
  book.setToDefaultAddressBook();
  book.loadFile();
  EXPECT_THAT(book.contacts(), ElementsAre("Li Lei"));
  book.getPropertiesOf("Li Lei");
  EXPECT_THAT(book.properties(), ElementsAre("DISPLAY_NAME=Li Lei", "EMAIL_ADDRESS=ll@x.cn"));
}

TEST_F(WabApiTest, TheLibraryCountsAsLoadedOnlyWithBothEntryPoints) {
  wab.ForgetLibrary();
  EXPECT_FALSE(TWabApi().WabApiLoaded());
  // A library that loads but lacks the entry points.
  wab.NameLibrary(L"C:\\windows\\system32\\version.dll");
  EXPECT_FALSE(TWabApi().WabApiLoaded());
  wab.NameLibrary(L"C:\\no\\such\\wab32.dll");
  EXPECT_FALSE(TWabApi().WabApiLoaded());
  // The path may hold environment variables, as the system's own entry does.
  ::SetEnvironmentVariableW(L"TINDREL_STAND_IN", tindrel::testing::ToWindowsPath(TINDREL_WAB_STAND_IN).c_str());
  wab.NameLibrary(L"%TINDREL_STAND_IN%", REG_EXPAND_SZ);
  EXPECT_TRUE(TWabApi().WabApiLoaded());
}

TEST_F(WabApiTest, OpeningFailsWithTheLibrarysCodeWhenTheBookIsMissing) {
  TWabApi library;
  contacts::TWinAddressBook book(library, registry, locale);
  book.setToDefaultAddressBook();
  try {
    book.loadFile();
    ADD_FAILURE() << "no error";
  } catch (const Win32Error& error) {
    EXPECT_EQ(error.code(), 0x8004010Fu);  // MAPI_E_NOT_FOUND
  }
}

// The sync as the program runs it: a contact edited in the book is updated
// after the watch reports the change, keeping its Hot.
class WabSyncWindowsTest : public WabApiTest {
 protected:
  WabSyncWindowsTest() {
    store.emplace(folder.path() / "Tindrel.db", clock, shortcuts);
    store->SyncDb();
    settings.AutoIndexWindowsAddressBook = true;
  }
  std::string DetailsOf(const std::string& name) {
    const auto entry = store->GetOne(name, index::ftContact);
    return entry ? entry->FilePath : "(none)";
  }

  ComApartment apartment;
  TSystemClock clock;
  TShortcutReader shortcuts;
  std::optional<index::TFileStore> store;
  std::vector<std::exception_ptr> errors;
  ExceptionSink sink = [this](std::exception_ptr error) { errors.push_back(error); };
  TFolderWatcher watcher{sink};
  TWindowTimer timer{sink};
  settings::TSettings settings;
  TWabApi library;
};

TEST_F(WabSyncWindowsTest, AnEditedContactIsUpdatedOnceTheWatchReportsIt) {
  wab.Write({"mailuser", "3001001F=张三", "3003001E=zs@x.cn", "mailuser", "3001001E=Gone"});
  contacts::TWabSync sync(*store, settings, {&library, &registry, &locale, &clock, &watcher, &timer});
  sync.SyncWab();
  ASSERT_EQ(DetailsOf("张三"), "zs@x.cn");
  auto entry = *store->GetOne("张三", index::ftContact);
  entry.Hot = 7.5;
  store->Update(entry);

  sync.StartWatchWab();
  ASSERT_TRUE(sync.Watching());
  // A save writes the book more than once.
  for (int i = 0; i < 3; ++i) {
    wab.Write({"mailuser", "3001001F=张三", "3003001E=zs@x.cn", "3A1C001E=139"});
  }
  EXPECT_TRUE(PumpMessagesUntil([&] { return DetailsOf("张三") == "zs@x.cn, 139"; }, std::chrono::seconds(20)));
  EXPECT_EQ(store->GetOne("张三", index::ftContact)->Hot, 7.5);
  EXPECT_EQ(DetailsOf("Gone"), "(none)");
  EXPECT_TRUE(errors.empty());
}

TEST_F(WabSyncWindowsTest, WithoutTheLibraryTheSyncChangesNothing) {
  wab.ForgetLibrary();
  TWabApi missing;
  index::TFileData kept;
  kept.FileName = "Kept";
  kept.FileType = index::ftContact;
  store->Insert(kept);
  contacts::TWabSync sync(*store, settings, {&missing, &registry, &locale, &clock, &watcher, &timer});
  EXPECT_FALSE(sync.SyncWab());
  EXPECT_EQ(DetailsOf("Kept"), "");
}

}  // namespace
}  // namespace tindrel::win32
