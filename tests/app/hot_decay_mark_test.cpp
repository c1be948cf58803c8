// The daily decay's date in the settings file: read as the day count the
// store compares, written through at once.
#include "app/hot_decay_mark.h"

#include "index/fakes.h"
#include "index/visit_time.h"
#include "settings/fakes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace tindrel::app {
namespace {

class HotDecayMarkTest : public ::testing::Test {
 protected:
  std::string FileText() const {
    std::ifstream in(file_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The index beside the settings file, brought to its current form.
  std::unique_ptr<index::TFileStore> OpenStore() {
    auto store = std::make_unique<index::TFileStore>(folder_.path() / "Tindrel.db", clock_, shortcuts_);
    store->SyncDb();
    return store;
  }

  index::testing::TempFolder folder_;
  std::filesystem::path file_ = folder_.path() / "Tindrel.xml";
  settings::testing::FakeAnsiCodePage1252 ansi_;
  index::testing::FakeClock clock_;
  index::testing::FakeShortcutReader shortcuts_;
};

TEST_F(HotDecayMarkTest, NoDateIsDayZero) {
  settings::TConfigStore config(file_, ansi_);
  EXPECT_EQ(TConfigHotDecayMark(config).LastAdjustTime(), 0.0);
}

TEST_F(HotDecayMarkTest, KeepsTheDayAndWritesItThroughAtOnce) {
  settings::TConfigStore config(file_, ansi_);
  TConfigHotDecayMark mark(config);
  mark.SetLastAdjustTime(index::MakeVisitTime(2024, 3, 5, 14, 5, 9));
  EXPECT_NE(FileText().find("<LastAdjustTime>2024-03-05</LastAdjustTime>"), std::string::npos) << FileText();

  settings::TConfigStore reread(file_, ansi_);
  EXPECT_EQ(TConfigHotDecayMark(reread).LastAdjustTime(), index::MakeVisitTime(2024, 3, 5, 0, 0, 0));
}

TEST_F(HotDecayMarkTest, TheStoreDecaysOncePerDayThroughIt) {
  const auto store = OpenStore();
  {
    settings::TConfigStore config(file_, ansi_);
    TConfigHotDecayMark mark(config);
    EXPECT_TRUE(store->AdjustHot(mark, clock_.now));
  }
  // The next start on the same day reads the date from the file.
  settings::TConfigStore config(file_, ansi_);
  TConfigHotDecayMark mark(config);
  EXPECT_FALSE(store->AdjustHot(mark, clock_.now + 0.2));
  EXPECT_TRUE(store->AdjustHot(mark, clock_.now + 1));
}

TEST_F(HotDecayMarkTest, AMarkThatCannotBeWrittenLeavesTheStoresNoteSoNoDayDecaysTwice) {
  const auto store = OpenStore();
  settings::TConfigStore config(file_, ansi_);
  TConfigHotDecayMark mark(config);
  ASSERT_EQ(store->CheckHotDecay(mark, clock_.now), index::TFileStore::THotDecay::kDue);
  store->DivideHot(clock_.now);
  // Something stands where the file is to go, and cannot be replaced.
  std::filesystem::create_directories(file_ / "in the way");
  EXPECT_THROW(store->RecordHotDecay(mark, clock_.now), std::runtime_error);
  std::filesystem::remove_all(file_);

  settings::TConfigStore reread(file_, ansi_);
  TConfigHotDecayMark next(reread);
  EXPECT_EQ(store->CheckHotDecay(next, clock_.now + 0.1), index::TFileStore::THotDecay::kUnrecorded)
      << "the next start that day only writes the mark";
}

}  // namespace
}  // namespace tindrel::app
