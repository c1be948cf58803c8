/*
 * Follows an update check from the server's answer to the opened download. CheckForUpdate fetches
 * a version text, which must have a valid form and be newer than the running version; then the
 * question callback is asked, and a yes hands the download address to the shell. The fixture
 * replaces network, shell and user with recorders, so a test sets the answers, calls Run and reads
 * what was recorded.
 */
#include "lookup/update_check.h"

#include "fake_http.h"

#include <gtest/gtest.h>

#include <vector>

namespace tindrel::lookup {
namespace {

using testing::FakeHttp;

class RecordingShell : public platform::IShell {
 public:
  bool Execute(const platform::TShellCall& call) override {
    calls.push_back(call);
    return true;
  }
  std::vector<platform::TShellCall> calls;
};

TEST(UpdateCheck, ValidVersions) {
  struct Case {
    const char* answer;
    const char* version;  // null: not a version
  };
  const Case cases[] = {
      {"1.4.0.0", "1.4.0.0"}, {"1.4.0.0\r\n", "1.4.0.0"}, {"2", "2"},          {"1.3.10", "1.3.10"},
      {"", nullptr},          {"1..2", nullptr},          {".1", nullptr},     {"1.", nullptr},
      {"1.2.3.4.5", nullptr}, {"1.2/../x", nullptr},      {"1.2 ", nullptr},   {"v1.2", nullptr},
      {"1234567890", nullptr}, {"1.2\r\nx", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> version = ValidVersion(c.answer);
    // Null rows need their own branch, since building a std::string from a null pointer is
    // undefined.
    if (c.version) {
      EXPECT_EQ(version, std::optional<std::string>(c.version)) << c.answer;
    } else {
      EXPECT_EQ(version, std::nullopt) << c.answer;
    }
  }
}

TEST(UpdateCheck, DownloadAddress) {
  EXPECT_EQ(DownloadAddress("example.org", "1.4.0.0"), "http://example.org/Tindrel/Tindrel_1.4.0.0.zip");
  EXPECT_EQ(DownloadAddress("https://example.org:8443", "1.4"), "https://example.org:8443/Tindrel/Tindrel_1.4.zip");
  EXPECT_EQ(DownloadAddress("", "1.4"), std::nullopt);
  // The version becomes part of the path, so a text that is not a plain version gives no address.
  EXPECT_EQ(DownloadAddress("example.org", "1.4/../../evil"), std::nullopt);
}

class UpdateCheckRun : public ::testing::Test {
 protected:
  void Run(std::string_view host = "updates.test:8080") {
    CheckForUpdate(http_, host, utility_, shell_, [this](const std::string& title, const std::string& message) {
      questions_.emplace_back(title, message);
      return answer_yes_;
    });
  }
  FakeHttp http_;
  settings::TUtility utility_{"1.3.2.0", {}, settings::kLanguageEnglish};
  RecordingShell shell_;
  std::vector<std::pair<std::string, std::string>> questions_;
  bool answer_yes_ = true;
};

TEST_F(UpdateCheckRun, NewerVersionYesOpensTheDownload) {
  http_.answers["/Tindrel/GetLastVersion.php"] = "1.4.0.0\r\n";
  Run();
  ASSERT_EQ(http_.requests.size(), 1u);
  EXPECT_EQ(http_.requests[0].host, "updates.test");
  EXPECT_EQ(http_.requests[0].port, 8080);
  EXPECT_EQ(questions_, (std::vector<std::pair<std::string, std::string>>{
                            {"Tindrel New version found", "New version 1.4.0.0 found, download now?"}}));
  EXPECT_EQ(shell_.calls, (std::vector<platform::TShellCall>{
                              {"open", "http://updates.test:8080/Tindrel/Tindrel_1.4.0.0.zip", "", ""}}));
}

TEST_F(UpdateCheckRun, NoOpensNothing) {
  http_.answers["/Tindrel/GetLastVersion.php"] = "1.3.10.0";
  answer_yes_ = false;
  Run();
  EXPECT_EQ(questions_.size(), 1u);
  EXPECT_TRUE(shell_.calls.empty());
}

TEST_F(UpdateCheckRun, EveryFailureIsSilent) {
  // Same version, the same with a field less, an older one, then three texts that are no version.
  for (const char* answer : {"1.3.2.0", "1.3.2", "1.3.1.9", "", "<html>error</html>", "1.4.x"}) {
    http_.answers["/Tindrel/GetLastVersion.php"] = answer;
    Run();
  }
  http_.answers.clear();
  Run();                // the server answers 404
  Run("");              // no host: no request at all
  Run("bad host name");
  EXPECT_TRUE(questions_.empty());
  EXPECT_TRUE(shell_.calls.empty());
  // Six answers and the 404 make seven; the empty and the malformed host stop before a request is
  // sent.
  EXPECT_EQ(http_.requests.size(), 7u);
}

}  // namespace
}  // namespace tindrel::lookup
