// The search kept in step with the store: this process's writes through the
// change reports, another process's (here: a second connection to the same
// file) when Refresh asks.
#include "app/index_sync.h"

#include "index/fakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace tindrel::app {
namespace {

using index::TFileData;
using index::TFileStore;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using TRefresh = TIndexSync::TRefresh;

class IndexSyncTest : public ::testing::Test {
 protected:
  std::unique_ptr<TFileStore> Open() {
    auto store = std::make_unique<TFileStore>(folder_.path() / "Tindrel.db", clock_, shortcuts_, index::testing::FakeSpell);
    store->SyncDb();
    return store;
  }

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
  std::unique_ptr<TFileStore> store_ = Open();
  std::unique_ptr<TFileStore> other_ = Open();  // another process
  search::TSearchIndex search_;
};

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

TEST_F(IndexSyncTest, WritesElsewhereBeforeTheLoadAreNoNews) {
  Add(*other_, "early");
  TIndexSync sync(*store_, search_);
  EXPECT_EQ(Find("early").size(), 1u);
  EXPECT_EQ(sync.Refresh(), TRefresh::Unchanged);
}

}  // namespace
}  // namespace tindrel::app
