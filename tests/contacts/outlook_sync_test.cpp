/*
 * Runs TOutlookSync against an in-memory Outlook, a store and a hand-driven clock. SyncOutlook
 * turns the contacts of the folder into ftOutlook entries, with the name in FileName and the
 * details in FilePath, and removes entries whose contact has gone. The watch tests follow the
 * other path: a report from the watched folder restarts a countdown, and the end of the countdown
 * runs a sync. The fixture's fakes are shared by both paths, so a test sets up the outlook or
 * watcher first and then reads the store or the counters.
 */
#include "contacts/outlook_sync.h"

#include "contacts/fakes.h"
#include "index/store_fixture.h"
#include "indexing/fakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tindrel::contacts {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::chrono_literals;
using TKind = platform::TOutlookDataFile::TKind;

platform::TOutlookContact Person(std::string name, std::string email = {}, std::string mobile = {}) {
  platform::TOutlookContact contact;
  contact.FullName = std::move(name);
  contact.Email1Address = std::move(email);
  contact.MobileTelephoneNumber = std::move(mobile);
  return contact;
}

// The fakes and settings are declared before sync, since members are built in that order and
// destroyed in reverse. The sync holds pointers to the fakes, so they must outlive it.
class OutlookSyncTest : public index::testing::StoreTest {
 protected:
  // This runs after sync has been built, so the sync has to read the switch when it is used rather
  // than at construction.
  OutlookSyncTest() { settings.AutoIndexOutlookContacts = true; }
  // Keyed by name, so two entries of the same name would show as one; tests that care about the
  // number of rows use RowsOfType.
  std::map<std::string, std::string> Details() {
    std::map<std::string, std::string> details;
    for (const auto& entry : RowsOfType(index::ftOutlook)) details[entry.FileName] = entry.FilePath;
    return details;
  }
  std::optional<index::TFileData> Entry(const std::string& name) { return store->GetOne(name, index::ftOutlook); }

  testing::FakeOutlook outlook;
  indexing::testing::FakeSpecialFolders special;
  indexing::testing::FakeFileSystem files;
  indexing::testing::FakeFolderWatcher watcher;
  testing::FakeTimer timer;
  settings::TSettings settings;
  TOutlookSync sync{*store, settings, TOutlookSyncServices{&outlook, &special, &files, &clock, &watcher, &timer}};
};

TEST_F(OutlookSyncTest, ContactsBecomeEntriesAndDistributionListsArePassedOver) {
  platform::TOutlookContact business;
  business.FullName = "Desk";
  business.BusinessTelephoneNumber = "010-1234";
  // The empty item stands for a distribution list. It gets no entry and does not show in the
  // counts, which is why four items give three additions.
  outlook.items = {Person("Li", "li@x.cn", "138"), std::nullopt, business, Person("王五")};
  EXPECT_EQ(sync.SyncOutlook(), (TContactSyncCounts{0, 3, 0, 0}));
  // A contact without an address or number still becomes an entry, with empty details.
  EXPECT_EQ(Details(), (std::map<std::string, std::string>{
                           {"Li", "li@x.cn, 138"}, {"Desk", "010-1234"}, {"王五", ""}}));
  const auto added = *Entry("Li");
  EXPECT_EQ(added.VisitTime, clock.now);
  EXPECT_EQ(added.VisitCount, 1);
  EXPECT_EQ(added.Hot, 1.0);
  // Address-book contacts have their own type in the same store, and this sync must not write
  // under it.
  EXPECT_THAT(RowsOfType(index::ftContact), IsEmpty());
}

TEST_F(OutlookSyncTest, EachContactIsReadOncePerSync) {
  for (int i = 0; i < 50; ++i) outlook.items.push_back(Person(std::string("P").append(std::to_string(i))));
  for (int i = 0; i < 50; ++i) AddNamed(std::string("Old").append(std::to_string(i)), index::ftOutlook);
  sync.SyncOutlook();
  // With 50 contacts and 50 old entries, looking through the folder again for each entry would
  // cost thousands of reads. Exactly 50 shows that the comparison works on contacts already read.
  EXPECT_EQ(outlook.item_reads, 50);
  // The 50 left are the new ones: the old entries match no contact and are gone.
  EXPECT_EQ(RowsOfType(index::ftOutlook).size(), 50u);
}

TEST_F(OutlookSyncTest, DeletedContactsGoAndChangedOnesKeepTheirVisits) {
  outlook.items = {Person("Li", "li@x.cn"), Person("Gone", "g@x.cn")};
  sync.SyncOutlook();
  auto li = *Entry("Li");
  li.VisitCount = 5;
  li.Hot = 2.5;
  li.HotKey = "Alt+L";
  // Stored between the syncs as if the user had visited the entry, so that the second sync has
  // something to lose.
  store->Update(li);

  outlook.items = {Person("Li", "li@x.cn", "139")};
  // One entry is removed, for Gone, and one is changed, for Li. Nothing is added, because Li is
  // matched by name although the details differ.
  EXPECT_EQ(sync.SyncOutlook(), (TContactSyncCounts{1, 0, 1, 0}));
  EXPECT_EQ(Details(), (std::map<std::string, std::string>{{"Li", "li@x.cn, 139"}}));
  const auto changed = *Entry("Li");
  EXPECT_EQ(changed.VisitCount, 5);
  EXPECT_EQ(changed.Hot, 2.5);
  EXPECT_EQ(changed.HotKey, "Alt+L");
}

TEST_F(OutlookSyncTest, OutlookAbsentChangesNothing) {
  AddNamed("Li", index::ftOutlook);
  outlook.present = false;
  // The result is empty and the existing entry stays. Treating an absent Outlook as an empty
  // folder would delete every Outlook entry.
  EXPECT_FALSE(sync.SyncOutlook());
  EXPECT_THAT(RowsOfType(index::ftOutlook).size(), 1u);
  sync.StartWatchOutlook();
  EXPECT_FALSE(sync.Watching());
}

TEST_F(OutlookSyncTest, AnAutomationFailureGoesOnToTheCaller) {
  AddNamed("Li", index::ftOutlook);
  outlook.items = {Person("A"), Person("B")};
  outlook.failing_item = 2;
  EXPECT_THROW(sync.SyncOutlook(), std::runtime_error);
  // The second item fails after A has been read, yet A is not added and Li is not removed. A
  // failed read here leaves the entries as they were, unlike in the address-book sync, which keeps
  // its partial work.
  EXPECT_EQ(Details(), (std::map<std::string, std::string>{{"Li", ""}}));
}

TEST_F(OutlookSyncTest, TheWatchedFolderFollowsTheFirstStore) {
  const struct {
    const char* what;
    TKind kind;
    const char* store_file;
    bool app_data_exists;
    const char* watched;  // none: no watch
  } cases[] = {
      {"the first store's folder", TKind::kFile, "C:\\Mail\\Outlook.pst", true, "C:\\Mail"},
      {"a store in a drive root", TKind::kFile, "D:\\Outlook.pst", true, "D:\\"},
      {"no store: nothing to watch", TKind::kNoStore, "", true, nullptr},
      {"stores unknown: the local application data folder", TKind::kUnknown, "", true,
       "C:\\Users\\li\\AppData\\Local\\Microsoft\\Outlook"},
      {"stores unknown and no such folder", TKind::kUnknown, "", false, nullptr},
  };
  // The watcher is shared by the cases, while each case has its own sync. The case after the drive
  // root expects no folders at all, which holds only because the sync ends its watch when it is
  // destroyed.
  for (const auto& c : cases) {
    indexing::testing::FakeFileSystem folders;
    if (c.app_data_exists) folders.AddFolder("C:\\Users\\li\\AppData\\Local\\Microsoft\\Outlook");
    // The fallback folder is this path with Microsoft\Outlook added, and it is watched only if the
    // file system knows it.
    special.paths[TOutlookSync::CSIDL_LOCAL_APPDATA] = "C:\\Users\\li\\AppData\\Local";
    outlook.data_file.kind = c.kind;
    outlook.data_file.path = c.store_file;
    TOutlookSync local(*store, settings, TOutlookSyncServices{&outlook, &special, &folders, &clock, &watcher, &timer});
    local.StartWatchOutlook();
    if (c.watched == nullptr) {
      EXPECT_THAT(watcher.Folders(), IsEmpty()) << c.what;
    } else {
      EXPECT_THAT(watcher.Folders(), ElementsAre(c.watched)) << c.what;
      EXPECT_EQ(watcher.active.begin()->second.events, 0x50000u) << c.what;
    }
  }
}

TEST_F(OutlookSyncTest, TheSwitchOffMeansNoWatchAndANamespaceFailureThrows) {
  settings.AutoIndexOutlookContacts = false;
  sync.StartWatchOutlook();
  EXPECT_FALSE(sync.Watching());
  settings.AutoIndexOutlookContacts = true;
  outlook.namespace_fails = true;
  // The failure to ask for the store reaches the caller and is not taken for an unknown store,
  // which would fall back to the application data folder.
  EXPECT_THROW(sync.StartWatchOutlook(), std::runtime_error);
}

TEST_F(OutlookSyncTest, ThreeReportsTwentySecondsApartLeadToOneSyncAMinuteAfterTheLast) {
  outlook.items = {Person("Li")};
  sync.StartWatchOutlook();
  // The reports come at 0, 20 and 40 s, and the loop ends at 60 s. Had the first countdown not
  // been restarted, it would fire right there and the next check would find one sync.
  for (int i = 0; i < 3; ++i) {
    watcher.Notify("C:\\Mail", platform::neUpdateItem, "C:\\Mail\\Outlook.pst");
    timer.Advance(20s);
  }
  EXPECT_EQ(outlook.syncs_opened, 0);
  // Brings the clock to 99 s, one second short of the 100 s at which the third countdown is due.
  timer.Advance(39s);
  EXPECT_EQ(outlook.syncs_opened, 0);
  timer.Advance(1s);  // 60 s after the third report
  EXPECT_EQ(outlook.syncs_opened, 1);
  EXPECT_EQ(Details(), (std::map<std::string, std::string>{{"Li", ""}}));
  // The fake timer repeats by itself, so this shows that the sync stops it after the first firing.
  EXPECT_FALSE(timer.Enabled());
  timer.Advance(10min);
  EXPECT_EQ(outlook.syncs_opened, 1);
}

TEST_F(OutlookSyncTest, StoppingTheWatchLetsARunningCountdownEndInASync) {
  sync.StartWatchOutlook();
  watcher.Notify("C:\\Mail", platform::neUpdateDir, "C:\\Mail");
  // Ends the reports but not the countdown that one of them has already started, so a change seen
  // before the stop is still picked up.
  sync.StopWatchOutlook();
  EXPECT_FALSE(sync.Watching());
  timer.Advance(TOutlookSync::kTimerOutlookInterval);
  EXPECT_EQ(outlook.syncs_opened, 1);
}

TEST_F(OutlookSyncTest, GetOutlookItemsListsTheOutlookEntries) {
  outlook.items = {Person("B"), Person("A")};
  sync.SyncOutlook();
  AddNamed("Contact", index::ftContact);
  std::vector<std::string> names;
  for (const auto& entry : sync.GetOutlookItems()) names.push_back(entry.FileName);
  // B comes before A as in the folder, so the list is not sorted by name, and the address-book
  // entry is left out.
  EXPECT_THAT(names, ElementsAre("B", "A"));
}

}  // namespace
}  // namespace tindrel::contacts
