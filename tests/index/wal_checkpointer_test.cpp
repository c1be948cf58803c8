#include "index/wal_checkpointer.h"

#include "fakes.h"
#include "log_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tindrel::index::testing {
namespace {

// A database of small pages in WAL mode, a connection writing to it, and
// every round the checkpointer reports, with the thread it ran on.
class WalCheckpointerTest : public ::testing::Test {
 protected:
  struct TSeen {
    std::thread::id thread;
    TWalCheckpointer::TRound round;
  };

  WalCheckpointerTest() : writer(file, sql::OpenMode::kCreate) {
    writer.Execute("PRAGMA page_size = 512");
    writer.Execute("PRAGMA journal_mode = WAL");
    writer.Execute("PRAGMA synchronous = NORMAL");
    writer.Execute("CREATE TABLE t(b BLOB)");
  }

  std::unique_ptr<TWalCheckpointer> Start(TCheckpointLimits limits) {
    return std::make_unique<TWalCheckpointer>(writer, file, limits, [this](const TWalCheckpointer::TRound& round) {
      std::lock_guard lock(mutex);
      seen.push_back({std::this_thread::get_id(), round});
    });
  }
  std::vector<TSeen> Seen() {
    std::lock_guard lock(mutex);
    return seen;
  }
  // Commits `rows` rows of about a page each.
  void Commit(int rows) {
    writer.Execute(("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                    std::to_string(rows) + ") INSERT INTO t SELECT zeroblob(400) FROM n")
                       .c_str());
    committed += rows;
  }
  std::int64_t Count(sql::Connection& connection) {
    sql::Statement count = connection.Prepare("SELECT count(*) FROM t");
    EXPECT_TRUE(count.Step());
    return count.Int(0);
  }
  TLogState Log() { return ReadLogState(file); }

  TempFolder folder;
  const std::filesystem::path file = folder.path() / "Log.db";
  sql::Connection writer;
  std::int64_t committed = 0;
  std::mutex mutex;
  std::vector<TSeen> seen;
};

TEST_F(WalCheckpointerTest, ACommitPastTheWakeLimitIsCheckpointedOnTheCheckpointersThread) {
  struct Case {
    const char* name;
    int rows;
    bool round;
  };
  // Limits of 20 and 200 frames; a row is a frame or a little more.
  const Case cases[] = {
      {"below the wake limit", 5, false},
      {"past the hard limit, with no round owed before", 300, true},
      {"past the wake limit, on a log started anew", 30, true},
      {"below the wake limit, on a log started anew", 5, false},
  };
  const auto checkpointer = Start({20, 200});
  std::size_t rounds = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Commit(c.rows);
    const TLogState after_commit = Log();
    checkpointer->WaitForRounds();
    const std::vector<TSeen> now = Seen();
    if (!c.round) {
      EXPECT_EQ(now.size(), rounds);
      EXPECT_LT(after_commit.frames, 20u);
      continue;
    }
    ASSERT_EQ(now.size(), ++rounds);
    EXPECT_NE(now.back().thread, std::this_thread::get_id());
    EXPECT_TRUE(now.back().round.Complete()) << now.back().round.result;
    const TLogState log = Log();
    EXPECT_GE(log.frames, static_cast<std::uint32_t>(c.rows));
    EXPECT_EQ(log.copied, log.frames);
  }
}

TEST_F(WalCheckpointerTest, PastTheHardLimitTheCommittingCallCheckpointsWhileTheCheckpointerLags) {
  const auto checkpointer = Start({20, 200});
  // A reader on the first state of the table keeps every round from copying
  // what came after it: the checkpointer falls behind.
  sql::Connection reader(file, sql::OpenMode::kExisting);
  reader.Execute("BEGIN");
  EXPECT_EQ(Count(reader), 0);
  const std::thread::id committing = std::this_thread::get_id();
  bool fell_back = false;
  for (int commit = 0; commit < 10 && !fell_back; ++commit) {
    Commit(60);
    const TLogState log = Log();
    checkpointer->WaitForRounds();
    const std::vector<TSeen> now = Seen();
    ASSERT_FALSE(now.empty());
    EXPECT_FALSE(now.back().round.Complete());
    fell_back = now.back().thread == committing;
    EXPECT_EQ(fell_back, log.frames >= 200u) << "after " << log.frames << " frames";
  }
  EXPECT_TRUE(fell_back);

  // Once the reader lets go, the next commit copies the whole log back
  // itself, and the one after starts it anew.
  reader.Execute("COMMIT");
  Commit(10);
  EXPECT_EQ(Seen().back().thread, committing);
  EXPECT_TRUE(Seen().back().round.Complete());
  const TLogState copied = Log();
  EXPECT_EQ(copied.copied, copied.frames);
  Commit(10);
  EXPECT_LT(Log().frames, 20u);
  EXPECT_EQ(Count(reader), committed);
}

TEST_F(WalCheckpointerTest, CommitsInQuickSuccessionKeepTheLogWithinTheHardLimitAndACommit) {
  constexpr int kRows = 12;
  constexpr std::uint32_t kHard = 64;
  const auto checkpointer = Start({8, static_cast<int>(kHard)});
  std::uint32_t most = 0;
  for (int commit = 0; commit < 150; ++commit) {
    Commit(kRows);
    most = std::max(most, Log().frames);
  }
  // A commit of 12 rows writes fewer than 24 frames.
  EXPECT_LT(most, kHard + 2 * kRows);
  checkpointer->WaitForRounds();
  const TLogState log = Log();
  EXPECT_EQ(log.copied, log.frames);
}

TEST_F(WalCheckpointerTest, DeferredCheckpointsWaitForAnExplicitOneOnTheCallersThread) {
  const auto checkpointer = Start({20, 200});
  checkpointer->Defer();
  for (int commit = 0; commit < 5; ++commit) Commit(60);
  checkpointer->WaitForRounds();
  EXPECT_TRUE(Seen().empty());
  const TLogState kept = Log();
  EXPECT_GE(kept.frames, 300u);
  EXPECT_EQ(kept.copied, 0u);

  checkpointer->CheckpointNow();
  ASSERT_EQ(Seen().size(), 1u);
  EXPECT_EQ(Seen().back().thread, std::this_thread::get_id());
  const TLogState copied = Log();
  EXPECT_EQ(copied.frames, kept.frames);
  EXPECT_EQ(copied.copied, copied.frames);
}

TEST_F(WalCheckpointerTest, StoppingDuringARoundLosesNoCommittedRow) {
  // Each checkpointer is stopped right after a commit woke it: its round is
  // asked for, starting, copying or done, as it happens.
  for (int stop = 0; stop < 20; ++stop) {
    const auto checkpointer = Start({20, 100000});
    Commit(stop % 2 == 0 ? 40 : 400);
  }
  sql::Connection check(file, sql::OpenMode::kExisting);
  EXPECT_EQ(Count(check), committed);
  sql::Statement integrity = check.Prepare("PRAGMA integrity_check");
  ASSERT_TRUE(integrity.Step());
  EXPECT_EQ(integrity.Text(0), "ok");
}

}  // namespace
}  // namespace tindrel::index::testing
