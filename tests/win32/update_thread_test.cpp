// The update check's thread under Wine, over WinHTTP against a server the
// test starts on 127.0.0.1: the Yes path through the shell port, the silent
// failures, and a stop while the question is on screen.
#include "win32/update_thread.h"

#include "http_test_server.h"
#include "win32/win_http.h"
#include "win32_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace tindrel::win32 {
namespace {

using ::tindrel::testing::PumpMessagesUntil;
using ::tindrel::testing::THttpAnswer;
using ::tindrel::testing::THttpTestServer;
using namespace std::chrono_literals;

class RecordingShell : public platform::IShell {
 public:
  bool Execute(const platform::TShellCall& call) override {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
    return true;
  }
  std::vector<platform::TShellCall> Calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  std::mutex mutex_;
  std::vector<platform::TShellCall> calls_;
};

class UpdateThreadTest : public ::testing::Test {
 protected:
  THttpAnswer answer_{200, "1.4.0.0\r\n"};
  THttpTestServer server_{[this](const std::string&) { return answer_; }};
  TWinHttpClient http_;
  settings::TUtility utility_{"1.3.2.0", {}, settings::kLanguageEnglish};
  RecordingShell shell_;
  std::atomic<int> asked_{0};
};

TEST_F(UpdateThreadTest, ANewerVersionAnsweredYesOpensTheDownload) {
  std::string question;
  TUpdateThread thread(0ms, http_, server_.Host(), utility_, shell_, [&](const std::string& title, const std::string& message) {
    question = title + " | " + message;
    ++asked_;
    return true;
  });
  ASSERT_TRUE(PumpMessagesUntil([&] { return thread.Finished(); }));
  EXPECT_EQ(question, "Tindrel New version found | New version 1.4.0.0 found, download now?");
  EXPECT_EQ(shell_.Calls(), (std::vector<platform::TShellCall>{
                                {"open", "http://" + server_.Host() + "/Tindrel/Tindrel_1.4.0.0.zip", "", ""}}));
  EXPECT_EQ(server_.Paths(), (std::vector<std::string>{"/Tindrel/GetLastVersion.php"}));
}

TEST_F(UpdateThreadTest, FailuresAreSilent) {
  const THttpAnswer answers[] = {
      {200, "1.3.2.0"},             // not newer
      {404, "1.4.0.0"},             // an error status
      {200, "<html>1.4</html>"},    // not a version
      {200, "1.4.0.0/../../x"},     // not a version either
  };
  for (const THttpAnswer& answer : answers) {
    answer_ = answer;
    TUpdateThread thread(0ms, http_, server_.Host(), utility_, shell_, [&](const std::string&, const std::string&) {
      ++asked_;
      return true;
    });
    ASSERT_TRUE(PumpMessagesUntil([&] { return thread.Finished(); }));
  }
  EXPECT_EQ(asked_, 0);
  EXPECT_TRUE(shell_.Calls().empty());
  EXPECT_EQ(server_.Paths().size(), 4u);
}

TEST_F(UpdateThreadTest, StoppingBeforeTheTimerFiresAsksNothing) {
  {
    TUpdateThread thread(TUpdateThread::kDelay, http_, server_.Host(), utility_, shell_,
                         [&](const std::string&, const std::string&) { return ++asked_, true; });
  }
  EXPECT_TRUE(server_.Paths().empty());
  EXPECT_EQ(asked_, 0);
}

TEST_F(UpdateThreadTest, StoppingWhileTheQuestionIsOnScreenAnswersNo) {
  std::atomic<bool> answered{false};
  TUpdateThread thread(0ms, http_, server_.Host(), utility_, shell_, [&](const std::string& title, const std::string& message) {
    ++asked_;
    const bool yes = AskYesNoBox(title, message);  // the real box, left for Stop to answer
    answered = true;
    return yes;
  });
  // The box is up once the thread owns a dialog window.
  ASSERT_TRUE(PumpMessagesUntil([&] { return asked_ == 1; }));
  thread.Stop();
  EXPECT_TRUE(answered);
  EXPECT_TRUE(shell_.Calls().empty());
}

}  // namespace
}  // namespace tindrel::win32
