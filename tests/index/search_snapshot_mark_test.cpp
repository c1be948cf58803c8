// The mark and journal a snapshot of the search is checked against.
#include "index/file_sql.h"
#include "index/file_store.h"
#include "index/visit_time.h"

#include "store_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace tindrel::index::testing {
namespace {

class SearchSnapshotMarkTest : public StoreTest {
 protected:
  // The base class has already opened and synchronised the store. The ids are kept in order of
  // insertion, so ids.back() is the newest row.
  SearchSnapshotMarkTest() {
    for (int i = 0; i < 6; ++i) ids.push_back(AddPath("c:\\docs\\file" + std::to_string(i) + ".txt"));
  }
  // The mark lasts only if its transaction commits, so the helper commits before it returns the
  // mark.
  TFileStore::TSearchSnapshotMark Mark(std::uint64_t token) {
    TTransaction transaction(*store);
    const TFileStore::TSearchSnapshotMark mark = store->MarkSearchSnapshot(token);
    transaction.Commit();
    return mark;
  }
  // Gives nullopt both when no mark stands and when more rows changed than the limit; an empty
  // vector means that a mark stands and nothing changed.
  std::optional<std::vector<std::int32_t>> Changed(std::size_t limit = 100) {
    const auto changes = store->SearchSnapshotChanges(limit);
    if (!changes) return std::nullopt;
    return changes->changed;
  }
  std::vector<std::int32_t> ids;
};

TEST_F(SearchSnapshotMarkTest, RewrittenAndRemovedRowsOfEveryConnectionAreJournaledAddedOnesAreNot) {
  EXPECT_FALSE(store->SearchSnapshotChanges(100)) << "no mark yet";
  const auto mark = Mark(77);
  EXPECT_EQ(mark.newest_id, ids.back());
  const auto fresh = store->SearchSnapshotChanges(100);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->mark.token, 77u);
  EXPECT_EQ(fresh->mark.newest_id, ids.back());
  EXPECT_TRUE(fresh->changed.empty());
  // No changes against a limit of 0 is not stale: the count must exceed the limit, not just reach
  // it.
  EXPECT_FALSE(store->SearchSnapshotStale(0));

  store->UpdateOne("c:\\docs\\file1.txt", ftAuto);                     // a visit
  store->UpdateAFile("c:\\docs\\file2.txt", "c:\\docs\\renamed.txt");  // a rename
  store->DeleteAFile("c:\\docs\\file4.txt");
  const std::int32_t added = AddPath("c:\\docs\\new.txt");
  {
    auto other = Open();  // another process's write is journaled too
    other->DeleteAFile("c:\\docs\\file5.txt");
  }
  // The new file's id is missing here because a reader can find added rows by their ids, which lie
  // above the mark's newest_id.
  EXPECT_EQ(Changed(), (std::vector<std::int32_t>{ids[1], ids[2], ids[4], ids[5]}));

  std::vector<std::int32_t> read;
  std::vector<std::string> names;
  store->ForEachSearchedJournaled([&](const TFileData& row) {
    read.push_back(row.FileId);
    names.push_back(row.FileName);
  });
  EXPECT_EQ(read, (std::vector<std::int32_t>{ids[1], ids[2]})) << "removed rows are not read";
  EXPECT_EQ(names[1], "renamed.txt");

  // Four changed and one added: stale above a limit of four.
  EXPECT_FALSE(store->SearchSnapshotStale(5));
  // Staleness counts added rows as well, 4 + 1 = 5 > 4, whereas the limit on the changes below
  // counts just the four journaled rows.
  EXPECT_TRUE(store->SearchSnapshotStale(4));
  EXPECT_FALSE(Changed(3)) << "more changed than the limit";
  EXPECT_GT(added, mark.newest_id);

  // A new mark starts an empty journal.
  EXPECT_EQ(Mark(78).newest_id, added);
  EXPECT_EQ(Changed(), std::vector<std::int32_t>{});
}

// Writes that touch much of the table give up the mark instead of journaling row by row; without a
// mark the snapshot counts as stale whatever the limit.
TEST_F(SearchSnapshotMarkTest, WritesOfMuchOfTheTableDropTheMark) {
  const double now = MakeVisitTime(2024, 3, 5, 8, 0, 0);
  const struct {
    const char* what;
    std::function<void()> write;
  } kCases[] = {
      {"the decay at once", [&] { store->DivideHot(now); }},
      {"a step of the decay",
       [&] {
         auto decay = store->BeginHotDecay(now + 1);
         store->DivideHotStep(*decay, 2);
       }},
      {"a new spelling of every name", [&] { store->SyncFullNames("another spelling"); }},
      {"a reindex that removes many rows",
       [&] {
         // One transaction keeps the 10,000 inserts quick. The plan with no new entries then
         // removes the rows of type ftAuto, which is the type AddPath gives by default.
         TTransaction transaction(*store);
         for (int i = 0; i < 10'000; ++i) AddPath("c:\\many\\f" + std::to_string(i) + ".txt");
         transaction.Commit();
         ASSERT_TRUE(store->ReplaceBuilt(store->PlanReplace(ftAuto, {})));
       }},
  };
  for (const auto& c : kCases) {
    // The cases share one table and each drops the mark, so each needs a new one; otherwise a
    // later case would pass without its write doing anything.
    Mark(5);
    c.write();
    // The limit of 1000 is far above the six files added at first, so in the cases before the
    // reindex it is the missing mark that gives nullopt, not the limit.
    EXPECT_FALSE(store->SearchSnapshotChanges(1000)) << c.what;
    EXPECT_TRUE(store->SearchSnapshotStale(1000)) << c.what;
  }
}

TEST_F(SearchSnapshotMarkTest, AMarkRolledBackOrATableRebuiltLeavesNoMarkStanding) {
  {
    // The transaction is left without Commit, so its destructor undoes the mark.
    TTransaction transaction(*store);
    store->MarkSearchSnapshot(9);
  }  // rolled back
  EXPECT_FALSE(store->SearchSnapshotChanges(100));

  Mark(10);
  {
    // A rebuilt table has lost the triggers that kept the journal.
    sql::Connection raw(file, sql::OpenMode::kExisting);
    // Deletes made without this trigger would go unrecorded, so the journal can no longer be
    // relied on even though mark 10 was committed. Marking again, as with 11 below, restores a
    // usable state.
    raw.Execute("DROP TRIGGER SearchJournalDelete");
  }
  EXPECT_FALSE(store->SearchSnapshotChanges(100));
  Mark(11);
  EXPECT_TRUE(store->SearchSnapshotChanges(100));
}

// A delete committed through another connection stays invisible to the open read transaction, in
// the journal and in the row count alike. A reader can therefore check the mark and then load the
// rows without the two disagreeing.
TEST_F(SearchSnapshotMarkTest, AReadTransactionSeesOneStateOfTheTable) {
  Mark(3);
  auto reader = Open();
  TReadTransaction read(*reader);
  ASSERT_TRUE(reader->SearchSnapshotChanges(100));
  const std::int64_t count = reader->Count();
  store->DeleteAFile("c:\\docs\\file0.txt");
  EXPECT_EQ(reader->SearchSnapshotChanges(100)->changed, std::vector<std::int32_t>{});
  EXPECT_EQ(reader->Count(), count);
  EXPECT_EQ(store->Count(), count - 1);
}

}  // namespace
}  // namespace tindrel::index::testing
