// Outlook automation by name against the stand-in registered as
// "Outlook.Application" in the prefix, and the Outlook sync over it.
#include "win32/outlook_automation.h"

#include "contacts/outlook_sync.h"
#include "stand_ins/stand_in_registration.h"
#include "win32_test_support.h"
#include "win32/error.h"
#include "win32/file_system.h"
#include "win32/handles.h"
#include "win32/shell_folders.h"
#include "win32/shell_notify.h"
#include "win32/shortcut_reader.h"
#include "win32/system_clock.h"
#include "win32/wide.h"
#include "win32/window_timer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <map>

namespace tindrel::win32 {
namespace {

using TKind = platform::TOutlookDataFile::TKind;
using tindrel::testing::PumpMessagesUntil;

// Each test scripts a fake Outlook through a text file, then reads it back through the automation
// object under test. The first tests check that object alone: no Outlook, contacts by position,
// and the first store's data file. The last one puts the sync on top and follows a change from a
// write to the data file, through the watcher and the timer, into the index.
class OutlookAutomationTest : public ::testing::Test {
 protected:
  OutlookAutomationTest() : folder(L"tindrel_outlook") {}
  std::string Mail() const { return Narrow((folder.path() / "Mail").wstring()); }

  // Declared before the automation object, so COM is initialised before that object is built and
  // stays so until it is destroyed.
  ComApartment apartment;
  tindrel::testing::TempFolder folder;
  TOutlookAutomation outlook;
};

TEST_F(OutlookAutomationTest, AbsentOutlookGivesNothing) {
  EXPECT_EQ(outlook.OpenContacts(), nullptr);
  EXPECT_EQ(outlook.FirstStoreFile().kind, TKind::kAbsent);
}

TEST_F(OutlookAutomationTest, ContactsAreReadAndDistributionListsPassedOver) {
  tindrel::testing::OutlookStandIn stand_in(folder.path() / "outlook.txt");
  stand_in.Write({"contact", "FullName=李四", "Email1Address=ls@x.cn", "MobileTelephoneNumber=138",
                  "BusinessFaxNumber=010-9", "distlist", "DLName=Team", "contact", "FullName=Desk",
                  "BusinessTelephoneNumber=010-1234"});
  const auto contacts = outlook.OpenContacts();
  ASSERT_NE(contacts, nullptr);
  // The count includes the distribution list, so positions 1 to 3 are contact, list, contact.
  ASSERT_EQ(contacts->Count(), 3);
  EXPECT_EQ(contacts->Item(1),
            (platform::TOutlookContact{"李四", "ls@x.cn", "138", "", "", "010-9", "", ""}));
  // Positions start at 1. An empty result marks an item that is not a contact, while a position
  // past the count throws, so a loop can skip one without hiding the other.
  EXPECT_EQ(contacts->Item(2), std::nullopt);
  platform::TOutlookContact desk;
  desk.FullName = "Desk";
  desk.BusinessTelephoneNumber = "010-1234";
  EXPECT_EQ(contacts->Item(3), desk);
  EXPECT_THROW(contacts->Item(4), Win32Error);
}

TEST_F(OutlookAutomationTest, TheFirstStoresFile) {
  tindrel::testing::OutlookStandIn stand_in(folder.path() / "outlook.txt");
  const struct {
    std::vector<std::string> fixture;
    TKind kind;
    std::string path;
  } cases[] = {
      {{"store C:\\Mail\\Outlook.pst"}, TKind::kFile, "C:\\Mail\\Outlook.pst"},
      {{}, TKind::kNoStore, ""},
      {{"stores-fail"}, TKind::kUnknown, ""},
  };
  // The same automation object serves each round, so it must see the rewritten fixture and not an
  // earlier answer.
  for (const auto& c : cases) {
    stand_in.Write(c.fixture);
    const platform::TOutlookDataFile data = outlook.FirstStoreFile();
    EXPECT_EQ(data.kind, c.kind) << (c.fixture.empty() ? "" : c.fixture[0]);
    EXPECT_EQ(data.path, c.path);
  }
  // Failing to list the stores gives kUnknown, but failing to get the namespace throws.
  stand_in.Write({"namespace-fails"});
  EXPECT_THROW(outlook.FirstStoreFile(), Win32Error);
}

TEST_F(OutlookAutomationTest, TheSyncFollowsOutlookAndAReportStartsTheCountdown) {
  tindrel::testing::OutlookStandIn stand_in(folder.path() / "outlook.txt");
  std::filesystem::create_directories(folder.path() / "Mail");
  const std::string store_line = "store " + Mail() + "\\Outlook.pst";
  stand_in.Write({store_line, "contact", "FullName=Li", "Email1Address=li@x.cn", "distlist", "DLName=Team",
                  "contact", "FullName=Gone"});
  TSystemClock clock;
  TShortcutReader shortcuts;
  index::TFileStore store(folder.path() / "Tindrel.db", clock, shortcuts);
  store.SyncDb();
  std::vector<std::exception_ptr> errors;
  // Holds a reference to the error list, which is therefore declared before the watcher and the
  // timer that report into it.
  const ExceptionSink sink = [&errors](std::exception_ptr error) { errors.push_back(error); };
  TFolderWatcher watcher(sink);
  TWindowTimer timer(sink);
  TSpecialFolders special;
  TFileSystem files;
  settings::TSettings settings;
  settings.AutoIndexOutlookContacts = true;
  contacts::TOutlookSync sync(store, settings, {&outlook, &special, &files, &clock, &watcher, &timer});

  sync.SyncOutlook();
  auto li = store.GetOne("Li", index::ftOutlook);
  ASSERT_TRUE(li);
  EXPECT_EQ(li->FilePath, "li@x.cn");
  // A value no sync would set, to show later that updating a contact keeps its Hot.
  li->Hot = 6;
  store.Update(*li);
  EXPECT_TRUE(store.GetOne("Gone", index::ftOutlook));

  sync.StartWatchOutlook();
  ASSERT_TRUE(sync.Watching());
  // Written before the data file is touched, so the sync that follows sees Li with a mobile number
  // and no Gone.
  stand_in.Write({store_line, "contact", "FullName=Li", "Email1Address=li@x.cn", "MobileTelephoneNumber=139"});
  std::filesystem::path data = folder.path() / "Mail" / "Outlook.pst";
  tindrel::testing::WriteFixture(data, {"mail arrived"});
  EXPECT_TRUE(PumpMessagesUntil([&] { return timer.Enabled(); }));
  // The minute's countdown is not waited for here: its end runs the sync.
  sync.timerOutlookTimer();
  EXPECT_FALSE(timer.Enabled());
  EXPECT_EQ(store.GetOne("Li", index::ftOutlook)->FilePath, "li@x.cn, 139");
  EXPECT_EQ(store.GetOne("Li", index::ftOutlook)->Hot, 6);
  EXPECT_FALSE(store.GetOne("Gone", index::ftOutlook));
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace tindrel::win32
