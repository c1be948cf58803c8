// Search texts made with other readings are made anew at start-up, once, in
// one transaction.
#include "store_fixture.h"

#include <gmock/gmock.h>

#include <stdexcept>

namespace tindrel::index::testing {
namespace {

// The fake readings with 乐 read le instead of yue.
TSpellCodes SpellLe(std::string_view name) {
  TSpellCodes codes = FakeSpell(name);
  if (name == "音乐") codes = {"yinle", "yl"};
  return codes;
}

class SyncFullNamesTest : public StoreTest {
 protected:
  void Restart(SpellCoder spell) {
    store.reset();
    store = std::make_unique<TFileStore>(file, clock, shortcuts, std::move(spell));
    store->SyncDb();
  }
  std::string FullNameOf(std::int32_t id) { return store->GetById(id)->FullName; }
};

TEST_F(SyncFullNamesTest, RecomputesTheNamesOnceWhenTheReadingsChange) {
  const std::int32_t music = AddNamed("音乐", ftGoogle);
  const std::int32_t notepad = AddNamed("Notepad", ftGoogle);
  RecordingListener listener;
  store->AddListener(listener);
  // A database without a recorded version is brought to the current one;
  // rows already spelled so are not written again.
  EXPECT_TRUE(store->SyncFullNames("v1"));
  EXPECT_THAT(listener.events, ::testing::IsEmpty());
  EXPECT_FALSE(store->SyncFullNames("v1"));
  store->RemoveListener(listener);

  Restart(SpellLe);
  store->AddListener(listener);
  EXPECT_FALSE(store->SyncFullNames("v1")) << "the same version leaves the names alone";
  EXPECT_EQ(FullNameOf(music), "音乐 yinyue yy");

  EXPECT_TRUE(store->SyncFullNames("v2"));
  EXPECT_EQ(FullNameOf(music), "音乐 yinle yl");
  EXPECT_EQ(FullNameOf(notepad), "Notepad");
  // Only the changed row is reported, as stored: the search follows it.
  ASSERT_EQ(listener.events.size(), 1u);
  EXPECT_EQ(std::get<RecordingListener::Stored>(listener.events[0]).entry, *store->GetById(music));
  store->RemoveListener(listener);

  Restart(SpellLe);
  EXPECT_EQ(store->GetMeta("SpellCodeVersion"), "v2");
  EXPECT_FALSE(store->SyncFullNames("v2"));
}

TEST_F(SyncFullNamesTest, AFailureChangesNoNameAndRecordsNoVersion) {
  const std::int32_t first = AddNamed("音乐", ftGoogle);
  const std::int32_t second = AddNamed("记事本", ftGoogle);
  store->SyncFullNames("v1");
  Restart([](std::string_view name) -> TSpellCodes {
    if (name == "记事本") throw std::runtime_error("spell failed");
    return SpellLe(name);
  });
  EXPECT_THROW(store->SyncFullNames("v2"), std::runtime_error);
  EXPECT_EQ(FullNameOf(first), "音乐 yinyue yy");
  EXPECT_EQ(FullNameOf(second), "记事本 jishiben jsb");
  EXPECT_EQ(store->GetMeta("SpellCodeVersion"), "v1");
}

TEST_F(SyncFullNamesTest, ReachesEveryRowOfALargeTable) {
  // More rows than one batch of the recompute reads at a time.
  std::vector<std::int32_t> ids;
  {
    TTransaction transaction(*store);
    for (int i = 0; i < 6'000; ++i) ids.push_back(AddNamed(i % 2 ? "音乐" : "Latin", ftGoogle));
    transaction.Commit();
  }
  store->SyncFullNames("v1");
  Restart(SpellLe);
  EXPECT_TRUE(store->SyncFullNames("v2"));
  int recomputed = 0;
  for (const TFileData& row : RowsOfType(ftGoogle)) recomputed += row.FullName == "音乐 yinle yl";
  EXPECT_EQ(recomputed, 3'000);
}

}  // namespace
}  // namespace tindrel::index::testing
