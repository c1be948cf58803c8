/*
 * Runs TWabSync against an in-memory address book whose file name comes from a fake registry.
 * SyncWab opens that file, reads its contacts and brings the ftContact entries of the store into
 * line with them, with the details in FilePath. StartWatchWab watches the folder of the file, and
 * reports from there restart a short countdown that ends in a sync. Tests change the book between
 * syncs and compare the entries, counts and visits that result.
 */
#include "contacts/wab_sync.h"

#include "contacts/fakes.h"
#include "contacts/win_address_book.h"
#include "index/store_fixture.h"
#include "indexing/fakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tindrel::contacts {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using testing::Contact;
using testing::DistList;
using testing::Text;
using namespace std::chrono_literals;

constexpr const char* kBookFile = "C:\\Users\\li\\AppData\\Roaming\\Microsoft\\Address Book\\li.wab";
// Must stay the parent folder of kBookFile, because the watch tests expect the sync to derive it
// from the file name.
constexpr const char* kBookFolder = "C:\\Users\\li\\AppData\\Roaming\\Microsoft\\Address Book";

class WabSyncTest : public index::testing::StoreTest {
 protected:
  WabSyncTest() {
    // Without this default value the sync finds no book; tests clear or replace it to move the
    // book.
    registry.defaults[testing::FakeRegistryReader::Key(platform::RegistryRoot::CurrentUser, kWabFileNameKey)] =
        kBookFile;
    settings.AutoIndexWindowsAddressBook = true;
  }
  // Creates the book on first use, so a test that never calls it has no file to open. Changes
  // reach the sync at its next open, since an open file works on a copy.
  std::vector<testing::FakeWabObject>& Book() { return library.books[kBookFile]; }
  std::map<std::string, std::string> Details() {
    std::map<std::string, std::string> details;
    for (const auto& entry : RowsOfType(index::ftContact)) details[entry.FileName] = entry.FilePath;
    return details;
  }
  std::optional<index::TFileData> Entry(const std::string& name) { return store->GetOne(name, index::ftContact); }

  testing::FakeAddressBookLibrary library;
  testing::FakeRegistryReader registry;
  testing::FakeLocale locale;
  indexing::testing::FakeFolderWatcher watcher;
  testing::FakeTimer timer;
  settings::TSettings settings;
  // Declared last, so that the services it points to are built before it and destroyed after it.
  TWabSync sync{*store, settings, TWabSyncServices{&library, &registry, &locale, &clock, &watcher, &timer}};
};

TEST_F(WabSyncTest, ContactsBecomeEntriesWithTheirDetails) {
  // 0x3003 is the e-mail address and 0x3A1C the mobile number. The properties 0x3A06 and 0x3A16
  // are not among those that make up the details, so Nothing gets an entry with empty details. The
  // distribution list gets none.
  Book() = {Contact("Only Mail", {Text(0x3003, "om@x.cn")}),
            Contact("Mail Then Mobile", {Text(0x3003, "mm@x.cn"), Text(0x3A06, "M"), Text(0x3A1C, "138")}),
            Contact("Nothing", {Text(0x3A16, "Acme")}), DistList("Team")};
  sync.SyncWab();
  EXPECT_EQ(Details(), (std::map<std::string, std::string>{
                           {"Only Mail", "om@x.cn"}, {"Mail Then Mobile", "mm@x.cn, 138"}, {"Nothing", ""}}));
  const auto added = Entry("Only Mail");
  ASSERT_TRUE(added);
  // A new entry starts as if it had been visited once, at the time of the sync.
  EXPECT_EQ(added->VisitTime, clock.now);
  EXPECT_EQ(added->VisitCount, 1);
  EXPECT_EQ(added->Hot, 1.0);
  EXPECT_EQ(added->FileExt, "");
  EXPECT_EQ(added->HotKey, "");
}

TEST_F(WabSyncTest, AChangedContactKeepsItsVisitsAndHotKey) {
  Book() = {Contact("Li", {Text(0x3A1C, "138")})};
  sync.SyncWab();
  auto entry = *Entry("Li");
  entry.VisitCount = 7;
  entry.Hot = 4.5;
  entry.HotKey = "Ctrl+F9";
  store->Update(entry);

  Book() = {Contact("Li", {Text(0x3A1C, "139")})};
  // Moves the clock so that a sync which wrongly renewed VisitTime would leave a different value
  // from the stored one.
  clock.now += 1;
  sync.SyncWab();
  const auto changed = *Entry("Li");
  EXPECT_EQ(changed.FilePath, "139");
  // The same id shows that the row was updated in place, not deleted and added again.
  EXPECT_EQ(changed.FileId, entry.FileId);
  EXPECT_EQ(changed.VisitCount, 7);
  EXPECT_EQ(changed.Hot, 4.5);
  EXPECT_EQ(changed.HotKey, "Ctrl+F9");
  EXPECT_EQ(changed.VisitTime, entry.VisitTime);
}

TEST_F(WabSyncTest, RemovedRenamedAndDuplicateContacts) {
  Book() = {Contact("Gone"), Contact("Bob", {Text(0x3003, "bob@x.cn")}), Contact("Stays")};
  sync.SyncWab();
  // Nine visits mark the old row, so the test can tell a renamed entry from a new one.
  auto bob = *Entry("Bob");
  bob.VisitCount = 9;
  store->Update(bob);

  // Deleted: the entry goes with its visits. Renamed only in letter case:
  // the old entry goes, a new one comes. The same name twice: one entry,
  // with the first one's details.
  Book() = {Contact("BOB", {Text(0x3003, "bob@x.cn")}), Contact("Stays", {Text(0x3003, "first@x.cn")}),
            Contact("Stays", {Text(0x3003, "second@x.cn")})};
  sync.SyncWab();
  EXPECT_EQ(Details(), (std::map<std::string, std::string>{{"BOB", "bob@x.cn"}, {"Stays", "first@x.cn"}}));
  // Names are matched by exact case, so BOB starts again at one visit under a new id and the nine
  // visits of Bob are lost.
  EXPECT_EQ(Entry("BOB")->VisitCount, 1);
  EXPECT_NE(Entry("BOB")->FileId, bob.FileId);
}

TEST_F(WabSyncTest, ADeletedContactKeepsNothingWhenItComesBack) {
  Book() = {Contact("Li", {Text(0x3003, "li@x.cn")})};
  sync.SyncWab();
  auto li = *Entry("Li");
  li.VisitCount = 12;
  li.Hot = 8;
  li.HotKey = "Ctrl+F8";
  store->Update(li);
  // An empty book still opens, so this sync removes the entry, in contrast to a book that cannot
  // be opened.
  Book() = {};
  sync.SyncWab();
  EXPECT_FALSE(Entry("Li"));
  Book() = {Contact("Li", {Text(0x3003, "li@x.cn")})};
  sync.SyncWab();
  const auto back = *Entry("Li");
  // The visits and the hot key lived in the deleted row alone, so the returning contact gets the
  // starting values.
  EXPECT_EQ(back.VisitCount, 1);
  EXPECT_EQ(back.Hot, 1.0);
  EXPECT_EQ(back.HotKey, "");
}

TEST_F(WabSyncTest, AnEmptyBookRemovesEveryContactButNothingElse) {
  Book() = {Contact("A"), Contact("B")};
  sync.SyncWab();
  const auto outlook = AddNamed("Outlook One", index::ftOutlook);
  const auto email = AddNamed("a@b.c", index::ftEmail);
  // A book holding only a distribution list has no contacts as far as the sync is concerned.
  Book() = {DistList("Team")};
  sync.SyncWab();
  EXPECT_THAT(RowsOfType(index::ftContact), IsEmpty());
  // The sync may delete only rows of its own type; the Outlook and e-mail entries share the store
  // with it.
  EXPECT_TRUE(store->GetById(outlook));
  EXPECT_TRUE(store->GetById(email));
}

TEST_F(WabSyncTest, WithoutTheLibraryOrTheBookNothingChanges) {
  Book() = {Contact("A"), Contact("B")};
  sync.SyncWab();
  // Takes all the rows, so that the comparisons below would also notice a changed visit or detail,
  // not just a missing entry.
  const auto before = Rows();

  library.loaded = false;
  // An empty result says that no sync took place. If the missing library were read as an empty
  // book, both contacts would be deleted.
  EXPECT_FALSE(sync.SyncWab());
  EXPECT_EQ(Rows(), before);

  library.loaded = true;
  registry.defaults.clear();  // no file named: the empty name opens nothing here
  EXPECT_FALSE(sync.SyncWab());
  EXPECT_EQ(Rows(), before);
}

TEST_F(WabSyncTest, AFailingContactEndsTheSyncKeepingWhatWasDone) {
  Book() = {Contact("Old")};
  sync.SyncWab();
  Book() = {Contact("First", {Text(0x3003, "f@x.cn")}), Contact("Broken"), Contact("Last")};
  // Must be set after the assignment above, which replaces the objects, and before the sync opens
  // its copy of the book.
  Book()[1].fails = true;
  EXPECT_THROW(sync.SyncWab(), std::runtime_error);
  // The exception undoes nothing: Old is already removed and First already added when Broken
  // fails, and Last is not reached.
  EXPECT_EQ(Details(), (std::map<std::string, std::string>{{"First", "f@x.cn"}}));
}

TEST_F(WabSyncTest, ASecondSyncWithoutChangesWritesNothing) {
  Book() = {Contact("A", {Text(0x3003, "a@x.cn")}), Contact("B")};
  EXPECT_EQ(sync.SyncWab(), (TContactSyncCounts{0, 2, 0, 0}));
  // Counts the store's reports of rows written and deleted, so a rewrite with equal values would
  // show up even though the rows look the same.
  struct : index::IFileChangeListener {
    int writes = 0;
    void RowStored(const index::TFileData&) override { ++writes; }
    void RowDeleted(std::int32_t) override { ++writes; }
    void HotDivided(double) override { ++writes; }
  } listener;
  store->AddListener(listener);
  // The last count is of contacts found unchanged. The first sync reported its two contacts as
  // added, in the second place.
  EXPECT_EQ(sync.SyncWab(), (TContactSyncCounts{0, 0, 0, 2}));
  // The listener is a local object that the store refers to, so it is taken off before it goes out
  // of scope.
  store->RemoveListener(listener);
  EXPECT_EQ(listener.writes, 0);
  EXPECT_EQ(library.props_read, 4);  // each contact read once per sync
}

TEST_F(WabSyncTest, GetWabItemsListsTheContactEntries) {
  Book() = {Contact("A"), Contact("B")};
  sync.SyncWab();
  AddNamed("Outlook One", index::ftOutlook);
  std::vector<std::string> names;
  for (const auto& entry : sync.GetWabItems()) names.push_back(entry.FileName);
  // Only ftContact entries are listed, here in the order of the book.
  EXPECT_THAT(names, ElementsAre("A", "B"));
}

TEST_F(WabSyncTest, TheWatchIsOnTheBooksFolderWhenTheSwitchIsOn) {
  settings.AutoIndexWindowsAddressBook = false;
  sync.StartWatchWab();
  EXPECT_FALSE(sync.Watching());

  settings.AutoIndexWindowsAddressBook = true;
  sync.StartWatchWab();
  // An ASSERT, because the next line dereferences the first watch and must not run when there is
  // none.
  ASSERT_THAT(watcher.Folders(), ElementsAre(kBookFolder));
  EXPECT_EQ(watcher.active.begin()->second.events, 0x50000u);
  sync.StartWatchWab();  // a restart, not a second watch
  EXPECT_THAT(watcher.Folders(), ElementsAre(kBookFolder));

  // A file in a drive root: the root keeps its backslash.
  registry.defaults.begin()->second = "D:\\li.wab";
  // Starting again moves the watch to the folder of the new file, and the old folder is no longer
  // watched.
  sync.StartWatchWab();
  EXPECT_THAT(watcher.Folders(), ElementsAre("D:\\"));

  // No file known: the running watch is left running.
  registry.defaults.clear();
  sync.StartWatchWab();
  EXPECT_THAT(watcher.Folders(), ElementsAre("D:\\"));

  sync.StopWatchWab();
  EXPECT_THAT(watcher.Folders(), IsEmpty());
}

TEST_F(WabSyncTest, AnUnwatchableFolderThrows) {
  watcher.missing.insert(kBookFolder);
  // A failed start reaches the caller as a system_error and leaves no watch that counts as
  // running.
  EXPECT_THROW(sync.StartWatchWab(), std::system_error);
  EXPECT_FALSE(sync.Watching());
}

TEST_F(WabSyncTest, ABurstOfReportsRunsOneSyncOnceTheyStop) {
  Book() = {Contact("A")};
  sync.StartWatchWab();
  // A save writes the file several times; the reports come close together.
  for (int i = 0; i < 4; ++i) {
    watcher.Notify(kBookFolder, platform::neUpdateItem, std::string(kBookFolder) + "\\li.wab");
    // The reports come at 0, 100, 200 and 300 ms, each restarting the countdown. The test relies
    // on kSettleDelay being longer than these 100 ms gaps; otherwise a sync would run inside the
    // loop.
    timer.Advance(100ms);
  }
  EXPECT_THAT(RowsOfType(index::ftContact), IsEmpty());
  // The clock is at 400 ms, 100 ms after the last report, so the remaining delay less 100 ms lands
  // exactly on the due time.
  timer.Advance(TWabSync::kSettleDelay - 100ms);
  EXPECT_THAT(Details(), (std::map<std::string, std::string>{{"A", ""}}));
  // One open for four reports, which also shows that starting the watch does not itself open the
  // book.
  EXPECT_EQ(library.opened.size(), 1u);
  // The countdown fires once.
  timer.Advance(10s);
  EXPECT_EQ(library.opened.size(), 1u);

  // Lost reports count as a change too.
  Book() = {Contact("B")};
  watcher.Lose(kBookFolder);
  timer.Advance(TWabSync::kSettleDelay);
  EXPECT_THAT(Details(), (std::map<std::string, std::string>{{"B", ""}}));
}

TEST_F(WabSyncTest, AnyFileOfTheFolderCountsAndTheSwitchIsNotAsked) {
  Book() = {Contact("A")};
  sync.StartWatchWab();
  // The switch is read when the watch is started. Turning it off later does not hold back a sync
  // from a watch that is already running.
  settings.AutoIndexWindowsAddressBook = false;
  // The file is not the book and the event is of another kind, yet it starts the countdown just
  // the same.
  watcher.Notify(kBookFolder, platform::neUpdateDir, std::string(kBookFolder) + "\\other.tmp");
  timer.Advance(TWabSync::kSettleDelay);
  EXPECT_THAT(Details(), (std::map<std::string, std::string>{{"A", ""}}));
}

}  // namespace
}  // namespace tindrel::contacts
