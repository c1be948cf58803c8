// The information panel with the real launcher window, the info thread and
// WinHTTP under Wine, against a server the test starts on 127.0.0.1: what
// typing shows, how many requests reach the server, and stopping.
#include "win32/info_thread.h"

#include "http_test_server.h"
#include "settings/utility.h"
#include "win32/main_window.h"
#include "win32/wide.h"
#include "win32/win_http.h"
#include "window_fakes.h"
#include "win32_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tindrel::win32 {
namespace {

using ::tindrel::testing::PumpMessagesFor;
using ::tindrel::testing::PumpMessagesUntil;
using ::tindrel::testing::THttpAnswer;
using ::tindrel::testing::THttpTestServer;
using namespace std::chrono_literals;

// Paths as the server receives them, with the escaped word appended. They serve both as keys of
// answers_ and as the requests the tests expect.
constexpr const char* kTranslator = "/WebServices/TranslatorWebService.asmx/getEnCnTwoWayTranslator?Word=";
constexpr const char* kWeather = "/WebServices/WeatherWebService.asmx/getWeatherbyCityName?theCityName=";
constexpr const char* kIp = "/WebServices/IpAddressSearchWebService.asmx/getCountryCityByIp?theIpAddress=";
// The UTF-8 bytes of 北京, percent-encoded.
constexpr const char* kBeijing = "%E5%8C%97%E4%BA%AC";

// The 23 values carry their own index, so the panel's text tells which positions of the answer it
// uses: "w6 w5 w7" comes from positions 6, 5 and 7.
std::string Weather() {
  std::string body = "<ArrayOfString>";
  for (int i = 0; i < 23; ++i) body += "<string>w" + std::to_string(i) + "</string>";
  return body + "</ArrayOfString>";
}

// The window with its info thread, wired as the program wires them, every
// host pointing at the test's server.
class InfoThreadTest : public ::testing::Test {
 protected:
  // The server answers from a table keyed by the whole path with its query. A path without an
  // entry gets 404, which a lookup takes as no result.
  InfoThreadTest()
      : server_([this](const std::string& path) {
          // The handler and Answer share this mutex, because a test may change the table while the
          // server is running.
          std::lock_guard lock(mutex_);
          const auto found = answers_.find(path);
          return found == answers_.end() ? THttpAnswer{404, ""} : found->second;
        }) {
    Answer(std::string(kTranslator) + "ship", {200, "<a><s>ship</s><s>n. 船</s></a>"});
    // The delay keeps the weather hint on the panel long enough for the polling to see it before
    // the answer replaces it.
    Answer(std::string(kWeather) + kBeijing, {200, Weather(), 300ms});
    Answer(std::string(kIp) + "1.2.3.4", {200, "<a><s>1.2.3.4</s><s>Somewhere</s></a>"});
  }

  // The hosts are filled in first, because both the texts and the thread are built from them.
  // Without hosts they keep their default values.
  void Start(bool with_hosts = true) {
    if (with_hosts) {
      hosts_.TranslatorHost = server_.Host();
      hosts_.DictionaryHost = server_.Host();
      hosts_.WeatherHost = server_.Host();
      hosts_.IpHost = server_.Host();
    }
    utility_ = std::make_unique<settings::TUtility>("1.0.0.0", hosts_, settings::kLanguageEnglish);
    TFormMainServices services = parts_.Services();
    // As the window is created before the thread, the services check thread_ at each call and do
    // nothing until it exists.
    services.info.TextChanged = [this](std::string text) { if (thread_) thread_->SetText(std::move(text)); };
    services.info.Request = [this](lookup::TInfoRequest request) { if (thread_) thread_->Request(request); };
    services.info.TakeShown = [this] { return thread_ ? thread_->TakeShown() : std::optional<std::string>(); };
    form_ = std::make_unique<TFormMain>(::GetModuleHandleW(nullptr), std::move(services));
    thread_ = std::make_unique<TInfoThread>(form_->handle(), TInfoPanel::kShownMessage, http_, hosts_,
                                            [this](std::string_view key) { return utility_->GetString(key); });
  }

  void Answer(const std::string& path, THttpAnswer answer) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(answer);
  }

  void Type(const std::wstring& text) {
    ::SendMessageW(form_->EditHandle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  std::wstring Panel() const { return testing::TextOf(form_->InfoHandle()); }
  // Pumps messages until the panel has exactly this text, and gives false when the time runs out.
  // Texts that show only briefly are caught on the way.
  bool PanelShows(const std::wstring& text, std::chrono::milliseconds timeout = 10s) {
    return PumpMessagesUntil([&] { return Panel() == text; }, timeout);
  }

  // The mutex and the table are declared before server_, so they exist before its handler can run
  // and are destroyed after it.
  std::mutex mutex_;
  std::map<std::string, THttpAnswer> answers_;
  THttpTestServer server_;
  TWinHttpClient http_;
  settings::TServiceHosts hosts_;
  std::unique_ptr<settings::TUtility> utility_;
  testing::FakeParts parts_;
  std::unique_ptr<TFormMain> form_;
  std::unique_ptr<TInfoThread> thread_;  // declared last: stopped first
};

TEST_F(InfoThreadTest, TypingFastAndPausingOnceMakesOneRequestForTheFinalText) {
  Start();
  for (const wchar_t* text : {L"s", L"sh", L"shi", L"ship"}) {
    Type(text);
    // Shorter than the pause that starts a lookup, so each key begins the wait again and just
    // "ship" is looked up.
    PumpMessagesFor(150ms);
  }
  EXPECT_TRUE(PanelShows(L"n. 船"));
  PumpMessagesFor(1500ms);  // no late request follows
  EXPECT_EQ(server_.Paths(), (std::vector<std::string>{std::string(kTranslator) + "ship"}));
}

TEST_F(InfoThreadTest, ACityShowsTheWeatherHintWithItsChineseNameThenThreeLines) {
  Start();
  for (const wchar_t* typed : {L"北京", L"bj", L"beijing"}) {
    // Each round starts from an empty panel; otherwise the weather of the round before could pass
    // for the new one.
    Type(L"");
    ASSERT_TRUE(PanelShows(L""));
    Type(typed);
    EXPECT_TRUE(PanelShows(Widen("Get weather info from " + server_.Host() + "...北京"))) << Narrow(typed);
    EXPECT_TRUE(PanelShows(L"w6 w5 w7\r\nw13 w12 w14\r\nw18 w17 w19")) << Narrow(typed);
  }
  // All three spellings lead to the same request, with the Chinese name in it.
  EXPECT_EQ(server_.Paths(), std::vector<std::string>(3, std::string(kWeather) + kBeijing));
}

TEST_F(InfoThreadTest, AnIpShowsItsLocation) {
  Start();
  // The server knows the address without spaces only, so the answer shows that the typed text was
  // trimmed.
  Type(L" 1.2.3.4 ");
  EXPECT_TRUE(PanelShows(L"Somewhere"));
}

TEST_F(InfoThreadTest, AnAmpersandInADefinitionShowsOnce) {
  // The translator has no entry for "rd" and gives 404, after which the dictionary is asked.
  Answer("/ws.php?utf8=true&q=rd", {200, "<dict><def>R&amp;D</def></dict>"});
  Start();
  Type(L"rd");
  EXPECT_TRUE(PanelShows(L"def: R&D\r\n"));
  // The panel draws its text as it is, so a single "&" is not taken for a mnemonic.
  EXPECT_NE(::GetWindowLongPtrW(form_->InfoHandle(), GWL_STYLE) & SS_NOPREFIX, 0);
}

TEST_F(InfoThreadTest, AClearedLineClearsThePanelWithoutARequest) {
  Start();
  Type(L"1.2.3.4");
  ASSERT_TRUE(PanelShows(L"Somewhere"));
  Type(L"");
  // Read right after the change, with no messages pumped in between, so the old answer must still
  // be there.
  EXPECT_EQ(Panel(), L"Somewhere");  // a second passes first
  EXPECT_TRUE(PanelShows(L""));
  PumpMessagesFor(300ms);
  EXPECT_EQ(server_.Paths().size(), 1u);
}

TEST_F(InfoThreadTest, ArithmeticShowsItsValueAtOnceAndAsksNothing) {
  Start();
  Type(L"2*(3+4)");
  // No pumping comes before this check: the value is set while the text change is being handled,
  // without the pause of a lookup.
  EXPECT_EQ(Panel(), L"= 14");
  PumpMessagesFor(1500ms);
  EXPECT_EQ(Panel(), L"= 14");
  Type(L"=7/2");
  EXPECT_EQ(Panel(), L"= 3.5");
  Type(L"1/0");
  EXPECT_EQ(Panel(), L"");
  // Nothing is registered for this word, so the lookup goes through all its steps: the translator,
  // the dictionary, and the dictionary again with the word in brackets, %5B and %5D.
  PumpMessagesFor(1500ms);
  // "1/0" is no arithmetic with a value: it is looked up as a word.
  EXPECT_EQ(server_.Paths(), (std::vector<std::string>{std::string(kTranslator) + "1%2F0",
                                                       "/ws.php?utf8=true&q=1%2F0", "/ws.php?utf8=true&q=%5B1%2F0%5D"}));
}

TEST_F(InfoThreadTest, AnAnswerAboutAnOlderTextIsNotShown) {
  Answer(std::string(kIp) + "1.2.3.4", {200, "<a><s>1.2.3.4</s><s>Somewhere</s></a>", 1500ms});
  Start();
  Type(L"1.2.3.4");
  // The text may change only once the request has reached the server; otherwise the lookup might
  // never start and no late answer would come.
  ASSERT_TRUE(PumpMessagesUntil([&] { return !server_.Paths().empty(); }));
  Type(L"2+2");
  EXPECT_EQ(Panel(), L"= 4");
  // Longer than the server's 1.5 seconds, so the old answer arrives within this time and has to be
  // ignored.
  PumpMessagesFor(2500ms);
  EXPECT_EQ(Panel(), L"= 4");
}

TEST_F(InfoThreadTest, RequestsQueuedDuringALookupAreServedNewestOnly) {
  Answer(std::string(kIp) + "1.2.3.4", {200, "<a><s>1.2.3.4</s><s>Somewhere</s></a>", 1000ms});
  Start();
  Type(L"1.2.3.4");
  ASSERT_TRUE(PumpMessagesUntil([&] { return !server_.Paths().empty(); }));
  // While the slow answer is awaited: three requests, of which only the last counts.
  thread_->SetText("ship");
  // The thread is called directly, without the window's typing pause, so these requests really
  // queue up behind the slow one.
  thread_->Request(lookup::TInfoRequest::Weather);
  thread_->Request(lookup::TInfoRequest::Ip);
  thread_->Request(lookup::TInfoRequest::Dict);
  ASSERT_TRUE(PumpMessagesUntil([&] { return server_.Paths().size() >= 2; }));
  // Leaves time for the weather and address requests to reach the server if they had not been
  // dropped.
  PumpMessagesFor(500ms);
  EXPECT_EQ(server_.Paths(), (std::vector<std::string>{std::string(kIp) + "1.2.3.4", std::string(kTranslator) + "ship"}));
}

TEST_F(InfoThreadTest, WithNoHostsNothingLeavesTheMachine) {
  Start(/*with_hosts=*/false);
  // A word, a city and an address, so each kind of lookup is tried. The pause after each is long
  // enough for a lookup to start.
  for (const wchar_t* typed : {L"ship", L"北京", L"1.2.3.4"}) {
    Type(typed);
    PumpMessagesFor(1300ms);
    EXPECT_EQ(Panel(), L"") << Narrow(typed);
  }
  EXPECT_TRUE(server_.Paths().empty());
}

TEST_F(InfoThreadTest, StoppingDuringASlowLookupEndsWithinItsTimeOut) {
  Answer(std::string(kIp) + "1.2.3.4", {200, "<a><s>x</s><s>late</s></a>", 60s});
  Start();
  Type(L"1.2.3.4");
  // Stop is then called while the thread is waiting for the answer.
  ASSERT_TRUE(PumpMessagesUntil([&] { return !server_.Paths().empty(); }));
  PumpMessagesFor(100ms);  // the hint is handed over meanwhile
  const auto started = std::chrono::steady_clock::now();
  // Returns after the lookup in progress has ended, so the time measured is how long that lookup
  // can hold up the stop.
  thread_->Stop();
  // Within the read time-out, far from the server's minute.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
}

}  // namespace
}  // namespace tindrel::win32
