// The search kept in step with the store: this process's writes through the
// change reports, another process's (here: a second connection to the same
// file) when Refresh asks.
#include "app/index_sync.h"

#include "app/search_snapshot.h"

#include "index/fakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <span>

namespace tindrel::app {
namespace {

using index::TFileData;
using index::TFileStore;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using TRefresh = TIndexSync::TRefresh;

// Two connections to one file: tests build the TIndexSync on store_, so writes through store_
// reach search_ at once, while those through other_ stay unseen until the sync reads the table
// again.
class IndexSyncTest : public ::testing::Test {
 protected:
  // Each call opens a further connection to the same path and runs SyncDb before handing it out,
  // so a test can add a connection at any point. FakeSpell supplies the spelled forms of the
  // names, which the searches by spelling rely on.
  std::unique_ptr<TFileStore> Open() {
    auto store = std::make_unique<TFileStore>(folder_.path() / "Tindrel.db", clock_, shortcuts_, index::testing::FakeSpell);
    store->SyncDb();
    return store;
  }

  // Which store is passed decides what a test exercises: a row added through store_ is reported to
  // the sync, one added through another connection is not. Rows left at Hot 0 tie and are then
  // listed by name.
  static std::int32_t Add(TFileStore& store, std::string name, double hot = 0) {
    TFileData entry;
    entry.FileName = std::move(name);
    entry.FileType = index::ftCommand;
    entry.Hot = hot;
    return store.Insert(entry);
  }

  std::vector<std::int32_t> Find(std::string word) const { return search_.Search({std::move(word)}); }

  index::testing::TempFolder folder_;
  index::testing::FakeClock clock_;
  index::testing::FakeShortcutReader shortcuts_;
  // The default initializers call Open, which uses folder_, clock_ and shortcuts_, so those must
  // be declared above the stores. The reverse order of destruction also closes both connections
  // before folder_ goes.
  std::unique_ptr<TFileStore> store_ = Open();
  std::unique_ptr<TFileStore> other_ = Open();  // another process
  search::TSearchIndex search_;
};

// Without a TIndexLoad the constructor reads the table itself, so the search is complete on the
// next line and no Install is needed.
TEST_F(IndexSyncTest, LoadsEveryRowAndFollowsThisProcesssWrites) {
  const std::int32_t before = Add(*store_, "before", 4);
  TIndexSync sync(*store_, search_);
  EXPECT_EQ(static_cast<std::int64_t>(search_.Size()), store_->Count());
  EXPECT_THAT(Find("before"), ElementsAre(before));
  EXPECT_EQ(sync.NewestId(), before);

  const std::int32_t after = Add(*store_, "after", 9);
  EXPECT_THAT(Find("after"), ElementsAre(after));
  EXPECT_EQ(sync.NewestId(), after);
  store_->Delete(before);
  EXPECT_THAT(Find("before"), IsEmpty());
  EXPECT_EQ(sync.Refresh(), TRefresh::Unchanged) << "its own writes are no news";
}

// The row written here lies below the two foreign ids, so Refresh has to pick up what follows it
// without adding that row a second time; comparing Size with Count would show a duplicate.
TEST_F(IndexSyncTest, RowsAddedElsewhereArriveAtTheNextRefresh) {
  TIndexSync sync(*store_, search_);
  const std::int32_t mine = Add(*store_, "mine");
  const std::int32_t first = Add(*other_, "added one");
  const std::int32_t second = Add(*other_, "added two");
  EXPECT_THAT(Find("added"), IsEmpty()) << "not before it asks";

  EXPECT_EQ(sync.Refresh(), TRefresh::Added);
  EXPECT_THAT(Find("added"), ElementsAre(first, second));
  EXPECT_THAT(Find("mine"), ElementsAre(mine));
  EXPECT_EQ(sync.NewestId(), second);
  EXPECT_EQ(static_cast<std::int64_t>(search_.Size()), store_->Count());
  EXPECT_EQ(sync.Refresh(), TRefresh::Unchanged);
}

// One row goes and one comes, so the row count is the same as before. Refresh must still notice
// the removal, and answers with a full reload rather than by adding the new row alone.
TEST_F(IndexSyncTest, RowsRemovedElsewhereReloadEverything) {
  const std::int32_t doomed = Add(*store_, "doomed");
  TIndexSync sync(*store_, search_);
  other_->Delete(doomed);
  const std::int32_t added = Add(*other_, "fresh");

  EXPECT_EQ(sync.Refresh(), TRefresh::Reloaded);
  EXPECT_THAT(Find("doomed"), IsEmpty());
  EXPECT_THAT(Find("fresh"), ElementsAre(added));
  EXPECT_EQ(static_cast<std::int64_t>(search_.Size()), store_->Count());

  // The search still follows this process's writes after the reload.
  const std::int32_t later = Add(*store_, "later");
  EXPECT_THAT(Find("later"), ElementsAre(later));
}

// The load sets the point from which changes count: a foreign row already in the table when the
// sync is built is part of that read, and the first Refresh has nothing to report.
TEST_F(IndexSyncTest, WritesElsewhereBeforeTheLoadAreNoNews) {
  Add(*other_, "early");
  TIndexSync sync(*store_, search_);
  EXPECT_EQ(Find("early").size(), 1u);
  EXPECT_EQ(sync.Refresh(), TRefresh::Unchanged);
}

// ---- following a commit of this process's other connection ----

// The worker's connection commits, as a full reindex does, in one
// transaction: rows go by id, new rows come; the search is then told what
// the commit reported.
class FollowTest : public IndexSyncTest {
 protected:
  // Does the worker's writes and returns what the sync is to be told of them. The search does not
  // change here; a test hands the result to Follow when it wants the report to arrive, and can put
  // other writes in between.
  index::TCommittedRows Commit(const std::vector<std::int32_t>& removed, const std::vector<std::string>& added,
                               double hot = 0) {
    index::TCommittedRows rows;
    std::vector<std::int32_t> ids;
    {
      // The inner scope ends the transaction before the rows are read back below, so the report
      // holds committed rows.
      index::TTransaction transaction(*worker_);
      for (const std::int32_t id : removed) worker_->Delete(id);
      std::vector<TFileData> entries;
      for (const std::string& name : added) {
        TFileData& entry = entries.emplace_back();
        entry.FileName = name;
        // The path lets tests address a row as the store does by path, for example UpdateOne,
        // DeleteAFile and GetOne with "d:\\added visited one". Rows made by Add have no path.
        entry.FilePath = "d:\\" + name;
        entry.FileType = index::ftAuto;
        entry.Hot = hot;
      }
      ids = worker_->Insert(std::span<TFileData>(entries));
      transaction.Commit();
    }
    // As the commit stored them, in the order it inserted them.
    rows.Removed = removed;
    // Ascending ids make Inserted.front() the lowest and Inserted.back() the highest id of the
    // commit, which the tests compare with NewestId and with foreign ids.
    std::ranges::sort(ids);
    for (const std::int32_t id : ids) rows.Inserted.push_back(*worker_->GetById(id));
    return rows;
  }

  // The search answers every query as one read afresh from the table does.
  void ExpectAsReloaded() {
    // A connection of its own, so the reference comes from the table alone and not from anything
    // store_ or its sync remembers.
    const std::unique_ptr<TFileStore> reader = Open();
    // The TIndexSync built next fills this index in its constructor and is destroyed at once,
    // leaving a plain copy of the table's present state to compare with.
    search::TSearchIndex reloaded;
    { TIndexSync reload(*reader, reloaded); }
    EXPECT_EQ(search_.Size(), reloaded.Size());
    // Vector equality checks the order of the ids as well as their presence. The words are those
    // used in this fixture's row names, and the empty list asks for rows without any filter.
    for (const std::vector<std::string>& words :
         std::vector<std::vector<std::string>>{{}, {"one"}, {"kept"}, {"gone"}, {"added"}, {"elsewhere"}, {"mine"}}) {
      EXPECT_EQ(search_.Search(words), reloaded.Search(words)) << (words.empty() ? "(no word)" : words[0]);
    }
  }

  std::unique_ptr<TFileStore> worker_ = Open();
};

// Follow applies removals and additions from the report without reading the whole table, and still
// returns Added though a row also went. The Refresh after it must find nothing, or the same commit
// would be processed twice.
TEST_F(FollowTest, TheRowsTheCommitRemovedAndAddedReachTheSearch) {
  const std::int32_t kept = Add(*store_, "kept one", 2);
  const std::int32_t gone = Add(*store_, "gone one", 1);
  TIndexSync sync(*store_, search_);
  const index::TCommittedRows rows = Commit({gone}, {"added one", "added two"});
  EXPECT_THAT(Find("added"), IsEmpty()) << "the old rows answer until the commit is followed";
  EXPECT_THAT(Find("gone"), ElementsAre(gone));

  EXPECT_EQ(sync.Follow(rows), TRefresh::Added);
  EXPECT_THAT(Find("added"), ::testing::UnorderedElementsAre(rows.Inserted[0].FileId, rows.Inserted[1].FileId));
  EXPECT_THAT(Find("gone"), IsEmpty());
  EXPECT_THAT(Find("kept"), ElementsAre(kept));
  ExpectAsReloaded();
  EXPECT_EQ(sync.Refresh(), TRefresh::Unchanged) << "the commit is no news afterwards";
  EXPECT_EQ(sync.NewestId(), rows.Inserted[1].FileId);
}

TEST_F(FollowTest, WritesOfAnotherProcessAroundTheCommitAreRead) {
  const std::int32_t kept = Add(*store_, "kept one");
  const std::int32_t gone = Add(*store_, "gone one");
  TIndexSync sync(*store_, search_);
  // Added while the reindex staged its rows, then after its commit.
  const std::int32_t before = Add(*other_, "elsewhere before");
  const index::TCommittedRows rows = Commit({gone}, {"added one"});
  const std::int32_t after = Add(*other_, "elsewhere after");
  // These two checks set the scene: foreign rows lie on both sides of the commit's ids. A Follow
  // that looked only above the commit's highest id would miss the row added before it.
  ASSERT_LT(before, rows.Inserted.front().FileId);
  ASSERT_GT(after, rows.Inserted.back().FileId);

  EXPECT_EQ(sync.Follow(rows), TRefresh::Added);
  // Both rows have Hot 0, so the name decides: "elsewhere after" sorts ahead of "elsewhere
  // before", although its id is higher.
  EXPECT_THAT(Find("elsewhere"), ElementsAre(after, before));  // by name
  ExpectAsReloaded();

  // A row another process removed meanwhile: everything is read again.
  other_->Delete(kept);
  const index::TCommittedRows more = Commit({}, {"added two"});
  EXPECT_EQ(sync.Follow(more), TRefresh::Reloaded);
  EXPECT_THAT(Find("kept"), IsEmpty());
  ExpectAsReloaded();
}

// The report holds copies of rows as they were at the commit. By the time it arrives the table has
// moved on, so Follow must let the later writes win over those copies.
TEST_F(FollowTest, WritesOfThisConnectionBetweenTheCommitAndItsReportStand) {
  TIndexSync sync(*store_, search_);
  const index::TCommittedRows rows = Commit({}, {"added visited one", "added deleted one", "added plain one"});
  // Before the report arrives: a launch of a new row, the removal of
  // another, a row of this connection's own.
  store_->UpdateOne("d:\\added visited one", index::ftAuto);
  // The search has not heard of this row yet, so there is nothing to take out now. The removal has
  // to be kept in mind until Follow, or the report's copy would bring the row back.
  store_->DeleteAFile("d:\\added deleted one");
  const std::int32_t mine = Add(*store_, "mine one");

  EXPECT_EQ(sync.Follow(rows), TRefresh::Added) << "nothing to read again";
  EXPECT_THAT(Find("deleted"), IsEmpty());
  EXPECT_THAT(Find("mine"), ElementsAre(mine));
  // The copy in the report still has Hot 0. If Follow took it over as it stands, the launched row
  // would tie with "added plain one" and come second by name instead of first... its place at the
  // front comes from the table's newer Hot.
  EXPECT_EQ(Find("added").front(), store_->GetOne("d:\\added visited one", index::ftAuto)->FileId)
      << "the launch raised its Hot";
  ExpectAsReloaded();
}

TEST_F(FollowTest, AReadOfTheTableAfterTheCommitHasItsRowsAlready) {
  // This row's removal in the commit is what makes the Refresh below reload instead of merely
  // adding, so the search already holds the commit's rows when the report comes.
  const std::int32_t gone = Add(*store_, "gone one");
  TIndexSync sync(*store_, search_);
  const index::TCommittedRows rows = Commit({gone}, {"added one", "added dropped"});
  EXPECT_EQ(sync.Refresh(), TRefresh::Reloaded);  // the window showed before the report arrived
  store_->DeleteAFile("d:\\added dropped");

  EXPECT_EQ(sync.Follow(rows), TRefresh::Added);
  EXPECT_THAT(Find("dropped"), IsEmpty()) << "removed after the read, not brought back";
  ExpectAsReloaded();
}

// The report's copies carry Hot 3, but the table has 1 for them after the division, and "kept one"
// has 6 / 3 = 2. Adding the copies as reported would list them above "kept one", so Follow reads
// everything again.
TEST_F(FollowTest, RowsWithHotDividedBeforeTheReportAreRead) {
  Add(*store_, "kept one", 6);  // divided, it falls between the added rows' Hot before and after
  TIndexSync sync(*store_, search_);
  const index::TCommittedRows rows = Commit({}, {"added one", "added two"}, 3);
  store_->DivideHot(clock_.now);
  EXPECT_EQ(sync.Follow(rows), TRefresh::Reloaded);
  ExpectAsReloaded();
}

// ---- loading in the background ----

// Counts the load's reports: the rows read, then the decay ended.
class LoadProgress {
 public:
  // The load calls this from its own thread, hence the lock. The function keeps a pointer to this
  // object, which therefore has to outlive the load.
  std::function<void()> Callback() {
    return [this] {
      std::lock_guard lock(mutex_);
      ++reports_;
      changed_.notify_all();
    };
  }
  void WaitForRows() { WaitFor(1); }
  void WaitForDecay() { WaitFor(2); }

 private:
  // Waits on a count, not on the notification itself, so a report that came before the wait is not
  // lost. The comparison is >= because both reports may be in by the time the test asks for the
  // first.
  void WaitFor(int reports) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return reports_ >= reports; });
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  int reports_ = 0;
};

class IndexLoadTest : public IndexSyncTest {
 protected:
  // The load gets a connection of its own. When a decay is wanted, it is begun through store_ and
  // the resulting object is handed to the load, which runs the steps; without a time no decay is
  // passed.
  std::unique_ptr<TIndexLoad> Load(std::optional<double> decay_now = std::nullopt) {
    return std::make_unique<TIndexLoad>(Open(), decay_now ? store_->BeginHotDecay(*decay_now) : nullptr,
                                        progress_.Callback());
  }
  // Counts over the whole test, so its waits suit one load. A second load in the same test needs
  // its own LoadProgress, or the waits would return at once on the first load's reports.
  LoadProgress progress_;
};

// The background read may pass each row before or after the writes below, so Install has to settle
// both cases: changed rows must show their new state and deleted ones must not return.
TEST_F(IndexLoadTest, WritesMadeWhileLoadingAreInTheSearchAfterInstall) {
  const std::int32_t kept = Add(*store_, "kept", 1);
  const std::int32_t renamed = Add(*store_, "before rename", 2);
  const std::int32_t dropped = Add(*store_, "dropped", 3);
  // Not ready even if the thread has already finished reading: the rows enter search_ only when
  // Install is called, so this check does not depend on timing.
  TIndexSync sync(*store_, search_, Load());
  EXPECT_FALSE(sync.IsReady());

  const std::int32_t added = Add(*store_, "added", 4);
  TFileData entry = *store_->GetById(renamed);
  entry.FileName = "after rename";
  store_->Update(entry);
  store_->Delete(dropped);
  EXPECT_EQ(sync.Refresh(), TRefresh::Unchanged) << "nothing to refresh before the rows are in";

  progress_.WaitForRows();
  sync.Install();
  EXPECT_TRUE(sync.IsReady());
  EXPECT_THAT(Find("kept"), ElementsAre(kept));
  EXPECT_THAT(Find("added"), ElementsAre(added));
  EXPECT_THAT(Find("rename"), ElementsAre(renamed));
  // "rename" is in both the old and the new name, so the line above proves one entry only; this
  // one proves that the old name is gone.
  EXPECT_THAT(Find("before"), IsEmpty());
  EXPECT_THAT(Find("dropped"), IsEmpty());
  EXPECT_EQ(static_cast<std::int64_t>(search_.Size()), store_->Count());
  EXPECT_EQ(sync.NewestId(), added);

  const std::int32_t later = Add(*store_, "later");
  EXPECT_THAT(Find("later"), ElementsAre(later)) << "it follows the store once installed";
  // The second report comes even when no decay was passed, so waiting for it cannot hang here.
  progress_.WaitForDecay();
  EXPECT_FALSE(sync.TakeFinishedDecay()) << "no decay was due";
}

TEST_F(IndexLoadTest, ACommitFollowedBeforeInstallIsReadByIt) {
  TIndexSync sync(*store_, search_, Load());
  const std::int32_t added = Add(*other_, "added");
  // The first list is Removed, the second Inserted. Before Install there is no loaded search to
  // change, so Follow answers Unchanged and leaves the row to the load or to Install.
  EXPECT_EQ(sync.Follow({{}, {*other_->GetById(added)}}), TRefresh::Unchanged);
  progress_.WaitForRows();
  sync.Install();
  EXPECT_THAT(Find("added"), ElementsAre(added));
  EXPECT_EQ(static_cast<std::int64_t>(search_.Size()), store_->Count());
}

// The foreign row may fall before or after the background read. Either way it must be in after
// Install, and exactly once, which the comparison of Size with Count checks.
TEST_F(IndexLoadTest, RowsAddedElsewhereDuringTheLoadArriveAtInstall) {
  TIndexSync sync(*store_, search_, Load());
  const std::int32_t elsewhere = Add(*other_, "elsewhere");
  progress_.WaitForRows();
  sync.Install();
  EXPECT_THAT(Find("elsewhere"), ElementsAre(elsewhere));
  EXPECT_EQ(static_cast<std::int64_t>(search_.Size()), store_->Count());
}

// The decay divides by 3: 9 becomes 3, 3 becomes 1 and the 1.5 of the many rows becomes 0.5. These
// quotients are exact in a double, so the plain comparisons below hold.
TEST_F(IndexLoadTest, TheDecayIsWrittenAfterTheReadAndEveryReadSeesItWhole) {
  const std::int32_t nine = Add(*store_, "nine", 9);
  const std::int32_t three = Add(*store_, "three", 3);
  {
    // More rows than one step divides.
    index::TTransaction transaction(*store_);
    for (int i = 0; i < 25'000; ++i) Add(*store_, "row " + std::to_string(i), 1.5);
    transaction.Commit();
  }
  index::testing::FakeDecayMark mark;
  ASSERT_EQ(store_->CheckHotDecay(mark, clock_.now), TFileStore::THotDecay::kDue);
  {
    TIndexSync sync(*store_, search_, Load(clock_.now));
    // Wherever the steps are, a read shows Hot as the decay leaves it, and a
    // launch writes back one more than that, which no step divides again.
    TFileData launched = *store_->GetById(three);
    // store_ shows 3 / 3 = 1 whether or not the step that covers this row has run yet.
    EXPECT_DOUBLE_EQ(launched.Hot, 1.0);
    launched.Hot += 1;
    store_->Update(launched);

    progress_.WaitForRows();
    sync.Install();
    EXPECT_THAT(Find("three"), ElementsAre(three));
    EXPECT_THAT(Find("").front(), nine);
    // The steps go on after Install, so the table can be checked for its final values only after
    // this second report.
    progress_.WaitForDecay();
    EXPECT_TRUE(sync.TakeFinishedDecay());
    // The mark is written by the caller, and only after the division is known to be complete.
    // Written earlier, it would make an interrupted decay look done for the day.
    store_->RecordHotDecay(mark, clock_.now);
    EXPECT_DOUBLE_EQ(store_->GetById(nine)->Hot, 3.0);
    // 3 / 3 = 1, plus the launch's 1. Had a later step divided the written value again, this would
    // be below 1.
    EXPECT_DOUBLE_EQ(store_->GetById(three)->Hot, 2.0);
    std::int64_t divided = 0;
    store_->ForEach([&](const TFileData& row) { divided += row.Hot == 0.5 ? 1 : 0; });
    EXPECT_EQ(divided, 25'000);
    // Of the 25,002 rows the search lists 14: Hot 3 first, Hot 2 second, then twelve of the rows
    // that tie at 0.5.
    EXPECT_THAT(Find(""), ::testing::ElementsAre(nine, three, ::testing::_, ::testing::_, ::testing::_,
                                                ::testing::_, ::testing::_, ::testing::_, ::testing::_, ::testing::_,
                                                ::testing::_, ::testing::_, ::testing::_, ::testing::_));
  }
  EXPECT_EQ(mark.mark, index::DateOf(clock_.now));
  EXPECT_EQ(store_->CheckHotDecay(mark, clock_.now), TFileStore::THotDecay::kNotDue);
}

// A Hot of 9 tells the cases apart: 3 after one division, 1 after two, and still 9 if a row was
// missed. The count at the end accepts only 3.
TEST_F(IndexLoadTest, ADecayStoppedMidwayIsFinishedByTheNextStartDividingEachRowOnce) {
  {
    index::TTransaction transaction(*store_);
    for (int i = 0; i < 45'000; ++i) Add(*store_, "row " + std::to_string(i), 9);
    transaction.Commit();
  }
  index::testing::FakeDecayMark mark;
  {
    TIndexSync sync(*store_, search_, Load(clock_.now));
    // Waits for the rows but not for the decay, so that leaving the scope destroys the load while
    // steps are likely still to come.
    progress_.WaitForRows();
  }  // shut down while the steps run: the one in progress rolls back
  // An unfinished decay still counts as due, which is what lets the next start take it up again.
  ASSERT_EQ(store_->CheckHotDecay(mark, clock_.now), TFileStore::THotDecay::kDue);
  {
    // progress_ already holds reports of the first load, so this load needs a fresh counter. It is
    // declared before the sync so that it outlives the load that calls it.
    LoadProgress next;
    TIndexSync sync(*store_, search_,
                    std::make_unique<TIndexLoad>(Open(), store_->BeginHotDecay(clock_.now), next.Callback()));
    next.WaitForDecay();
    sync.Install();
    EXPECT_TRUE(sync.TakeFinishedDecay());
  }
  std::int64_t once = 0;
  store_->ForEach([&](const TFileData& row) { once += row.Hot == 3 ? 1 : 0; });
  EXPECT_EQ(once, 45'000);
  // The rows are divided but RecordHotDecay was not called, so the mark has no date yet. The store
  // knows the division is done and asks only for the mark, not for another division.
  EXPECT_EQ(store_->CheckHotDecay(mark, clock_.now), TFileStore::THotDecay::kUnrecorded);
}

// ---- the snapshot a start-up reads instead of every row ----

class SnapshotLoadTest : public IndexLoadTest {
 protected:
  // Hot runs from 0 to 3 in steps of 0.5, so thousands of rows tie and their names decide the
  // order. ids_[i] is the id of "row i", which ChangeRows uses. One transaction covers all the
  // inserts.
  SnapshotLoadTest() {
    index::TTransaction transaction(*store_);
    for (int i = 0; i < 21'000; ++i) ids_.push_back(Add(*store_, "row " + std::to_string(i), (i % 7) * 0.5));
    transaction.Commit();
  }
  // What a start-up takes: from the snapshot when `snapshot`, and with the
  // day's decay when `decay_now`.
  TIndexLoad::TResult Take(bool snapshot, std::optional<double> decay_now = std::nullopt) {
    // With Take left empty the load has no snapshot to use and reads the rows from the table,
    // which gives the reference the restored index is compared with.
    TIndexLoad::TSnapshotSource source;
    if (snapshot) source.Take = [this](std::uint64_t token) { return ReadSearchSnapshot(file_, token); };
    TIndexLoad load(Open(), decay_now ? store_->BeginHotDecay(*decay_now) : nullptr, nullptr, source);
    // Takes the rows straight from the load, without a TIndexSync. The load is destroyed on
    // return, so a decay passed to it may be left partly done.
    return load.TakeRows();
  }
  // The answers to a few texts, the empty one first.
  static std::vector<std::vector<std::int32_t>> Answers(const search::TSearchIndex& index) {
    std::vector<std::vector<std::int32_t>> answers;
    for (const char* text : {"", "row 1", "row 20", "renamed", "added", "elsewhere", "0"}) {
      answers.push_back(index.Search(text[0] == 0 ? std::vector<std::string>{} : std::vector<std::string>{text}));
    }
    // The size is added as one more answer, so two indexes that agree on the listed rows but
    // differ in number still compare unequal.
    answers.push_back({static_cast<std::int32_t>(index.Size())});
    return answers;
  }
  // Writes of every kind since the snapshot: a visit, a rename, a removal,
  // rows added here and by another process.
  void ChangeRows() {
    // "row 5" has Hot 5 * 0.5 = 2.5 and rises to 12.5, above the others, so a snapshot loaded
    // without this change would give a different first row.
    TFileData visited = *store_->GetById(ids_[5]);
    visited.Hot += 10;
    store_->Update(visited);
    TFileData renamed = *store_->GetById(ids_[6]);
    renamed.FileName = renamed.FullName = "renamed";
    store_->Update(renamed);
    store_->Delete(ids_[7]);
    // Removed through the other connection, so no report reaches store_; the load must learn of it
    // from the database.
    other_->Delete(ids_[8]);
    Add(*store_, "added", 3);
    Add(*other_, "elsewhere", 2);
  }
  std::filesystem::path file_ = folder_.path() / "Tindrel.search";
  std::vector<std::int32_t> ids_;
};

TEST_F(SnapshotLoadTest, TheSnapshotWithTheChangesSinceLoadsWhatEveryRowWould) {
  {
    TIndexSync sync(*store_, search_);
    ASSERT_TRUE(sync.SaveSnapshot(file_));
    EXPECT_FALSE(sync.SaveSnapshot(file_)) << "nothing changed since";
    {
      index::TTransaction open(*store_);
      EXPECT_FALSE(sync.SaveSnapshot(file_)) << "not inside a transaction";
    }
  }
  ChangeRows();
  const TIndexLoad::TResult restored = Take(true);
  EXPECT_TRUE(restored.from_snapshot);
  const TIndexLoad::TResult read = Take(false);
  EXPECT_FALSE(read.from_snapshot);
  EXPECT_EQ(Answers(restored.index), Answers(read.index));
  EXPECT_EQ(restored.newest_id, read.newest_id);
  EXPECT_EQ(static_cast<std::int64_t>(restored.index.Size()), store_->Count());
}

TEST_F(SnapshotLoadTest, TheSnapshotReadAheadGivesItOnlyUnderItsToken) {
  {
    TIndexSync sync(*store_, search_);
    ASSERT_TRUE(sync.SaveSnapshot(file_));
  }
  // The token stored with the table's mark; a snapshot file is accepted only when it carries the
  // same one.
  const std::uint64_t token = store_->SearchSnapshotChanges(0)->mark.token;
  const std::optional<search::TSearchIndex> read = TSnapshotReadAhead(file_).Take(token);
  ASSERT_TRUE(read);
  EXPECT_EQ(Answers(*read), Answers(Take(false).index));
  // A wrong token and an absent file both end in an empty result and not in an exception, so the
  // caller can fall back to reading the rows.
  EXPECT_FALSE(TSnapshotReadAhead(file_).Take(token + 1));
  EXPECT_FALSE(TSnapshotReadAhead(folder_.path() / "none.search").Take(token));
}

// A word typed before the search is in waits for a snapshot that carries
// the mark; one that turns out damaged ends the wait and every row is read.
TEST_F(SnapshotLoadTest, AWordTypedWhileTheSnapshotIsReadWaitsOnlyForAWholeOne) {
  {
    TIndexSync sync(*store_, search_);
    ASSERT_TRUE(sync.SaveSnapshot(file_));
  }
  ChangeRows();
  const auto expected = Answers(Take(false).index);
  // The first function only compares the token in the file and so can answer quickly; the second
  // reads the whole snapshot. A damaged body can therefore pass the first and fail in the second.
  const TIndexLoad::TSnapshotSource source{
      [this](std::uint64_t token) { return SearchSnapshotToken(file_) == token; },
      [this](std::uint64_t token) { return ReadSearchSnapshot(file_, token); }};
  {
    search::TSearchIndex search;
    TIndexSync sync(*store_, search, std::make_unique<TIndexLoad>(Open(), nullptr, nullptr, source));
    // No wait for progress comes before this: the call itself waits, because the snapshot's token
    // matches the table's mark.
    EXPECT_TRUE(sync.InstallIfClose());
    EXPECT_TRUE(sync.IsReady());
    EXPECT_EQ(Answers(search), expected);
  }
  // Whole head, damaged body: the wait ends, and the rows read are right.
  std::filesystem::resize_file(file_, std::filesystem::file_size(file_) - 10);
  search::TSearchIndex search;
  LoadProgress progress;
  TIndexSync sync(*store_, search, std::make_unique<TIndexLoad>(Open(), nullptr, progress.Callback(), source));
  // Both outcomes are right. The load may have read the rows in time for the call to install them,
  // or the call gives up and the test installs after the report. The answers must be the same.
  if (!sync.InstallIfClose()) {
    progress.WaitForRows();
    sync.Install();
  }
  EXPECT_EQ(Answers(search), expected);
}

// The snapshot holds undivided Hot values, while the rows changed since are read from the table in
// the middle of a decay. Each must come out divided once, or the order would mix old and new
// values.
TEST_F(SnapshotLoadTest, ADecayDueDividesTheSnapshotAsItDividesTheTable) {
  {
    TIndexSync sync(*store_, search_);
    ASSERT_TRUE(sync.SaveSnapshot(file_));
  }
  ChangeRows();
  index::testing::FakeDecayMark mark;
  ASSERT_EQ(store_->CheckHotDecay(mark, clock_.now), TFileStore::THotDecay::kDue);
  const TIndexLoad::TResult restored = Take(true, clock_.now);
  EXPECT_TRUE(restored.from_snapshot);
  // The reference: every row read as the decay leaves it, on the copy the
  // first load's steps may have begun to divide.
  const TIndexLoad::TResult read = Take(false, clock_.now);
  EXPECT_EQ(Answers(restored.index), Answers(read.index));
}

TEST_F(SnapshotLoadTest, ASnapshotThatDoesNotMatchTheTableIsPassedOver) {
  {
    TIndexSync sync(*store_, search_);
    ASSERT_TRUE(sync.SaveSnapshot(file_));
  }
  // A whole copy to start from, since the cases cut, remove or replace the file.
  const std::filesystem::path first = folder_.path() / "first.search";
  std::filesystem::copy_file(file_, first);
  // Removed first: the Windows build's copy does not write over a file.
  const auto put_back = [&](const std::filesystem::path& from) {
    std::filesystem::remove(file_);
    std::filesystem::copy_file(from, file_);
  };
  const std::uintmax_t size = std::filesystem::file_size(file_);
  const struct {
    const char* what;
    std::function<void()> make;
  } kCases[] = {
      {"cut short", [&] { std::filesystem::resize_file(file_, size - 100); }},
      {"missing", [&] { std::filesystem::remove(file_); }},
      {"of an earlier mark",
       [&] {
         // Enough changes for a new snapshot, then the old file back.
         index::TTransaction transaction(*store_);
         for (int i = 0; i < 10'001; ++i) Add(*store_, "more " + std::to_string(i));
         transaction.Commit();
         TIndexSync sync(*store_, search_);
         ASSERT_TRUE(sync.SaveSnapshot(file_));
         put_back(first);
       }},
      {"with its mark dropped", [&] { store_->DivideHot(clock_.now); }},
  };
  for (const auto& c : kCases) {
    put_back(first);
    c.make();
    const TIndexLoad::TResult result = Take(true);
    EXPECT_FALSE(result.from_snapshot) << c.what;
    // Passing over the snapshot is not enough: the rows read in its place must give the same
    // answers as a load that was never offered one.
    EXPECT_EQ(Answers(result.index), Answers(Take(false).index)) << c.what;
  }
}

// A start that could not use the snapshot writes it anew at once, though the
// table did not change since its mark: otherwise every start would read
// every row until enough rows changed.
TEST_F(SnapshotLoadTest, AStartThatReadEveryRowUnderAStandingMarkWritesTheSnapshotAnew) {
  const struct {
    const char* what;
    std::function<void()> spoil;
  } kCases[] = {
      {"missing", [&] { std::filesystem::remove(file_); }},
      {"cut short", [&] { std::filesystem::resize_file(file_, std::filesystem::file_size(file_) - 100); }},
  };
  for (const auto& c : kCases) {
    {
      TIndexSync sync(*store_, search_);
      // The result is not checked: in the second round the file written at the end of the first is
      // still current, so there may be nothing to write. The check after the scope makes sure that
      // a file is there.
      sync.SaveSnapshot(file_);
    }
    ASSERT_TRUE(std::filesystem::exists(file_)) << c.what;
    c.spoil();
    {
      TIndexLoad::TSnapshotSource source;
      source.Take = [this](std::uint64_t token) { return ReadSearchSnapshot(file_, token); };
      search::TSearchIndex search;
      LoadProgress progress;
      TIndexSync sync(*store_, search, std::make_unique<TIndexLoad>(Open(), nullptr, progress.Callback(), source));
      progress.WaitForDecay();  // the load's end: it gives its connection back
      sync.Install();
      sync.TakeFinishedDecay();
      EXPECT_TRUE(sync.SaveSnapshot(file_)) << c.what;
      EXPECT_FALSE(sync.SaveSnapshot(file_)) << c.what << ": written once";
    }
    // The next start finds the rewritten file whole and under the standing mark, so it does not
    // read the rows again.
    EXPECT_TRUE(Take(true).from_snapshot) << c.what;
  }
}

// The load is given a newer spelling version than the names carry. It has to rewrite the names in
// the table first and read the rows afterwards; the snapshot still holds the old spellings and
// must not be used.
TEST_F(SnapshotLoadTest, NamesOfOtherReadingsAreSpelledAnewBeforeEveryRowIsRead) {
  const std::int32_t music = Add(*store_, "音乐", 9);
  ASSERT_TRUE(store_->SyncFullNames("v1"));
  {
    TIndexSync sync(*store_, search_);
    ASSERT_TRUE(sync.SaveSnapshot(file_));
  }
  // Readings in which the second character is "le", under a version of their own.
  const index::SpellCoder spell_le = [](std::string_view name) {
    return name == "音乐" ? index::TSpellCodes{"yinle", "yl"} : index::testing::FakeSpell(name);
  };
  TIndexLoad::TSnapshotSource source;
  source.Take = [this](std::uint64_t token) { return ReadSearchSnapshot(file_, token); };
  search::TSearchIndex search;
  LoadProgress progress;
  // This store spells with spell_le, and the last argument names the version its spellings are
  // recorded under.
  TIndexSync sync(*store_, search,
                  std::make_unique<TIndexLoad>(
                      std::make_unique<TFileStore>(folder_.path() / "Tindrel.db", clock_, shortcuts_, spell_le),
                      nullptr, progress.Callback(), source, "v2"));
  progress.WaitForRows();
  sync.Install();
  // Asked through store_, a different connection from the load's, so the new names and their
  // version are known to be committed to the file.
  EXPECT_TRUE(store_->NamesSpelledBy("v2"));
  EXPECT_EQ(store_->GetById(music)->FullName, "音乐 yinle yl");
  EXPECT_THAT(search.Search({"yinle"}), ElementsAre(music)) << "the rows are read after the names are spelled";
  EXPECT_THAT(search.Search({"yinyue"}), IsEmpty()) << "not from the snapshot of the old spelling";
  EXPECT_EQ(static_cast<std::int64_t>(search.Size()), store_->Count());
}

// ---- the store's statement, which answers until the search is loaded ----

TEST_F(IndexSyncTest, TheStoresStatementAnswersAsTheSearchDoes) {
  // A fixed seed, so a failing mix of names comes up again on the next run.
  std::mt19937 rng(5);
  // Gives an index from 0 to n - 1. The bounds used below, 11 and 7, are the lengths of the two
  // arrays and must change with them.
  const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  const char* const pieces[] = {"Report", "report", "REPORT", "notes", "记事本", "工具", "caf\xC3\xA9",
                                "CAF\xC3\x89", "o'b", "setup", "x"};
  // The repeated 0 and 1 make ties frequent, so the order by name is tested as well as the order
  // by Hot.
  const double hots[] = {0, 0, 1, 1, 2, 1.0 / 3, 7};
  for (int i = 0; i < 400; ++i) {
    std::string name = pieces[pick(11)];
    if (pick(2) == 0) name += std::string(pick(2) == 0 ? " " : "") + pieces[pick(11)];
    Add(*store_, name + (pick(3) == 0 ? ".txt" : ""), hots[pick(7)]);
  }
  TIndexSync sync(*store_, search_);
  // Covers no word, differing case, initials such as "jsb" for 记事本, an accented capital, a quote
  // character, several words at once and a word that matches nothing.
  const std::vector<std::vector<std::string>> queries = {
      {}, {"report"}, {"REP"}, {"jsb"}, {"gj"}, {"caf\xC3\x89"}, {"o'b"}, {"x", "notes"}, {"zzz"}, {"T", "e"}};
  for (const auto& words : queries) {
    std::vector<std::int32_t> ids;
    for (const TFileData& row : store_->SearchFile(words)) ids.push_back(row.FileId);
    EXPECT_EQ(ids, search_.Search(words)) << (words.empty() ? "" : words[0]);
  }
}

TEST_F(IndexSyncTest, TheStoresStatementOrdersAsAPendingDecayWillLeaveHot) {
  // Two Hot values next to each other that divide to one value: their names
  // decide then, against the order of the undivided values.
  const double high = 1.7500000000000002;
  // 1.75 and the next double above it differ, but the quotients round to one value. Without this
  // the test would not reach the tie it is about.
  ASSERT_EQ(high / 3, 1.75 / 3);
  const std::int32_t b = Add(*store_, "b tie", high);
  const std::int32_t a = Add(*store_, "a tie", 1.75);
  const auto listed = [&] {
    std::vector<std::int32_t> ids;
    for (const TFileData& row : store_->SearchFile({"tie"})) ids.push_back(row.FileId);
    return ids;
  };
  EXPECT_THAT(listed(), ElementsAre(b, a)) << "undivided, the values differ";
  auto decay = other_->BeginHotDecay(clock_.now);
  // From here store_ reads Hot as the decay will leave it, though no step has run. The two rows
  // now tie, and "a tie" comes ahead of "b tie".
  store_->ReadThrough(decay.get());
  EXPECT_THAT(listed(), ElementsAre(a, b));
  while (!other_->DivideHotStep(*decay, 3)) {
  }
  EXPECT_THAT(listed(), ElementsAre(a, b)) << "complete, the table's values count";
  // store_ was given a plain pointer, so it is detached before the decay object goes out of scope.
  store_->ReadThrough(nullptr);
}

}  // namespace
}  // namespace tindrel::app
