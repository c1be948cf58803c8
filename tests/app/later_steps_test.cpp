/*
 * Checks that queued start-up steps run one per timer turn and that the finish callback hears how
 * the run ended. A hand-driven timer takes the place of the window's, so a test decides when each
 * turn comes and can look at the state in between. TLaterSteps arms that timer when it is built,
 * ends the run at the first step that returns false, and stops the timer when it is destroyed.
 */
#include "app/later_steps.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tindrel::app {
namespace {

// A window timer whose turns the test hands out: Fire is one WM_TIMER.
class TurnTimer final : public platform::ITimer {
 public:
  void Restart(std::chrono::milliseconds interval, std::function<void()> on_elapsed) override {
    interval_ = interval;
    on_elapsed_ = std::move(on_elapsed);
    enabled_ = true;
  }
  void Stop() override { enabled_ = false; }
  bool Enabled() const override { return enabled_; }
  std::chrono::milliseconds Interval() const { return interval_; }
  void Fire() {
    // A stopped timer ignores further turns, so tests may fire more often than there are steps.
    if (!enabled_) return;
    // Runs a copy, because the callback may call Restart, which replaces on_elapsed_ while it is
    // still running.
    const std::function<void()> run = on_elapsed_;
    run();
  }

 private:
  // Starts at -1 so that the check for an interval of 0 proves that Restart was called.
  std::chrono::milliseconds interval_{-1};
  std::function<void()> on_elapsed_;
  bool enabled_ = false;
};

TEST(LaterStepsTest, StepsRunOneATurnInOrderAndNoneBeforeTheFirstTurn) {
  TurnTimer timer;
  std::vector<std::string> ran;
  // Stays empty until the finish callback runs, which keeps "not finished yet" apart from
  // "finished with false".
  std::optional<bool> finished;
  TLaterSteps steps(
      timer,
      {[&] { ran.push_back("marks"); return true; }, [&] { ran.push_back("watch"); return true; },
       [&] { ran.push_back("threads"); return true; }},
      [&](bool completed) { finished = completed; });
  // What the window's queue holds now (the hot key) comes first.
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(timer.Enabled());
  EXPECT_EQ(timer.Interval().count(), 0);

  timer.Fire();
  EXPECT_EQ(ran, (std::vector<std::string>{"marks"}));
  EXPECT_FALSE(finished);
  timer.Fire();
  timer.Fire();
  EXPECT_EQ(ran, (std::vector<std::string>{"marks", "watch", "threads"}));
  EXPECT_EQ(finished, true);
  EXPECT_TRUE(steps.Finished());
  EXPECT_FALSE(timer.Enabled());
}

TEST(LaterStepsTest, AFailedStepEndsTheRunAndTheFinishHearsOfIt) {
  struct Case {
    std::vector<bool> results;  // of the steps in turn
    std::size_t expected_runs;
    bool expected_completed;
  };
  // In {true, false, true} the second step fails, so two steps run and the third does not. An
  // empty list still finishes, as completed.
  for (const Case& c : {Case{{false, true}, 1, false}, Case{{true, false, true}, 2, false}, Case{{true, true}, 2, true},
                        Case{{}, 0, true}}) {
    TurnTimer timer;
    std::size_t runs = 0;
    int finishes = 0;
    bool completed = false;
    std::vector<TLaterSteps::TStep> list;
    for (const bool result : c.results) list.push_back([&runs, result] { ++runs; return result; });
    TLaterSteps steps(timer, std::move(list), [&](bool done) {
      ++finishes;
      completed = done;
    });
    // Five turns are more than the longest list needs, so a second finish or a step run after a
    // failure would show in the counts.
    for (int turn = 0; turn < 5; ++turn) timer.Fire();
    EXPECT_EQ(runs, c.expected_runs) << c.results.size() << " steps";
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(completed, c.expected_completed);
  }
}

TEST(LaterStepsTest, StepsNotYetRunAreDroppedWithTheObject) {
  TurnTimer timer;
  int runs = 0;
  bool finished = false;
  {
    TLaterSteps steps(timer, {[&] { ++runs; return true; }, [&] { ++runs; return true; }},
                      [&](bool) { finished = true; });
    timer.Fire();
  }
  // Destruction stops the timer, so the next turn cannot reach the destroyed object. The second
  // step is dropped and the finish callback is not called.
  EXPECT_FALSE(timer.Enabled());
  timer.Fire();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(finished);
}

}  // namespace
}  // namespace tindrel::app
