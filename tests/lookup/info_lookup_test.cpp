/*
 * Drives TInfoLookup from a request to the texts shown, with a fake HTTP client in place of the
 * network. A test registers answers by path, serves one request, then checks the recorded output
 * and the requests sent. Output is compared in order: the hint comes first and the answer follows,
 * empty if the service failed. The choice of request kind and the check for any usable service are
 * tested here too.
 */
#include "lookup/info_lookup.h"

#include "fake_http.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tindrel::lookup {
namespace {

using testing::FakeHttp;

// These paths include the query because the fake looks up answers by the full path. Tests append
// the word in its encoded form, so a change in encoding shows up as a missing answer.
constexpr const char* kTranslatorPath = "/WebServices/TranslatorWebService.asmx/getEnCnTwoWayTranslator?Word=";
constexpr const char* kDictionaryPath = "/ws.php?utf8=true&q=";
constexpr const char* kWeatherPath = "/WebServices/WeatherWebService.asmx/getWeatherbyCityName?theCityName=";
constexpr const char* kIpPath = "/WebServices/IpAddressSearchWebService.asmx/getCountryCityByIp?theIpAddress=";

// Keeps each shown text in order, so hints and answers can be checked as a sequence. The
// newer_waiting flag stays as the test set it for the whole request.
class RecordingOutput : public IInfoOutput {
 public:
  void Show(std::string text) override { shown.push_back(std::move(text)); }
  bool NewerWaiting() override { return newer_waiting; }
  std::vector<std::string> shown;
  bool newer_waiting = false;
};

// The hosts are written in different forms on purpose of coverage: a bare name, a name with a
// port, and an https address. Later tests check the host, port and secure flag that come out of
// them.
settings::TServiceHosts AllHosts() {
  settings::TServiceHosts hosts;
  hosts.TranslatorHost = "translator.test";
  hosts.DictionaryHost = "dict.test:8080";
  hosts.WeatherHost = "https://weather.test";
  hosts.IpHost = "ip.test";
  return hosts;
}

// The texts as the strings table gives them, the hints naming a host.
std::string Strings(std::string_view key) { return "<" + std::string(key) + ">"; }

// Builds children w0 to w22. The parser needs more than 22, so this is the shortest answer it
// accepts.
std::string Weather23() {
  std::string body = "<ArrayOfString>";
  for (int i = 0; i < 23; ++i) body += "<string>w" + std::to_string(i) + "</string>";
  return body + "</ArrayOfString>";
}

class InfoLookupTest : public ::testing::Test {
 protected:
  // Each call builds a new lookup, but http_ and output_ belong to the fixture and keep
  // collecting. A test that serves more than once has to clear them itself if it wants separate
  // results.
  void Serve(TInfoRequest request, std::string_view text, settings::TServiceHosts hosts = AllHosts()) {
    TInfoLookup lookup(http_, std::move(hosts), Strings);
    lookup.Serve(request, text, output_);
  }
  FakeHttp http_;
  RecordingOutput output_;
};

TEST(InfoRequestFor, CityThenIpThenWord) {
  EXPECT_EQ(InfoRequestFor(""), TInfoRequest::None);
  EXPECT_EQ(InfoRequestFor("北京"), TInfoRequest::Weather);
  EXPECT_EQ(InfoRequestFor("bj"), TInfoRequest::Weather);
  EXPECT_EQ(InfoRequestFor("beijing"), TInfoRequest::Weather);
  EXPECT_EQ(InfoRequestFor("192.168.0.1"), TInfoRequest::Ip);
  // Only the shape of an address counts here, not the range of its numbers.
  EXPECT_EQ(InfoRequestFor("999.999.999.999"), TInfoRequest::Ip);
  // The city table has no row with this spelling, so it is treated as a word.
  EXPECT_EQ(InfoRequestFor("haerbin"), TInfoRequest::Dict);
  EXPECT_EQ(InfoRequestFor("ship"), TInfoRequest::Dict);
}

TEST_F(InfoLookupTest, TranslatorAnswerEndsTheDictionaryRequest) {
  // The first child repeats the word asked for; the second holds the translation, which is the
  // part shown.
  http_.answers[std::string(kTranslatorPath) + "ship"] = "<r><s>ship</s><s>n. 船</s></r>";
  Serve(TInfoRequest::Dict, "ship");
  EXPECT_EQ(output_.shown, (std::vector<std::string>{"<DictHintTranslator>", "n. 船"}));
  EXPECT_EQ(http_.requests.size(), 1u);
  EXPECT_EQ(http_.requests[0].host, "translator.test");
  EXPECT_EQ(http_.requests[0].read_timeout, std::chrono::milliseconds(3000));
}

TEST_F(InfoLookupTest, NothingFromTheTranslatorAsksTheDictionary) {
  // The translator has no registered answer, so the fake throws a 404. That shows as an empty text
  // after its hint, and the dictionary is asked next. The blank in the word is sent as a plus
  // sign.
  http_.answers[std::string(kDictionaryPath) + "new+ship"] = "<dict><def>a &amp; b</def><rel>r</rel></dict>";
  Serve(TInfoRequest::Dict, "new ship");
  EXPECT_EQ(output_.shown, (std::vector<std::string>{"<DictHintTranslator>", "", "<DictHintDictionary>",
                                                     "<DictDef>a & b\r\n<DictRel>r\r\n"}));
  // Request 0 went to the translator. The port is split off the configured host.
  EXPECT_EQ(http_.requests[1].host, "dict.test");
  EXPECT_EQ(http_.requests[1].port, 8080);
}

TEST_F(InfoLookupTest, NotFoundFallsThroughToSuggestions) {
  http_.answers[std::string(kDictionaryPath) + "shpi"] = "<dict><def>Not found</def></dict>";
  // The suggestion request is the same query with the word in square brackets, sent as %5B and
  // %5D. It is the third request, after the translator and the plain dictionary query.
  http_.answers[std::string(kDictionaryPath) + "%5Bshpi%5D"] = "<dict><sugg>ship</sugg><sugg>shop</sugg></dict>";
  Serve(TInfoRequest::Dict, "shpi");
  EXPECT_EQ(output_.shown.back(), "<DictSugg>ship; shop");
  EXPECT_EQ(http_.requests.size(), 3u);
}

TEST_F(InfoLookupTest, ANewerRequestCutsTheDictionaryShort) {
  output_.newer_waiting = true;
  Serve(TInfoRequest::Dict, "shpi");
  // The translator found nothing; with a newer request waiting, neither the
  // dictionary nor its suggestions are asked.
  EXPECT_EQ(http_.Paths(), (std::vector<std::string>{std::string(kTranslatorPath) + "shpi"}));

  // With no translator configured, the dictionary is the first service and is asked even though a
  // newer request is waiting. Only the follow-up for suggestions is dropped.
  http_.requests.clear();
  settings::TServiceHosts dictionary_only = AllHosts();
  dictionary_only.TranslatorHost.clear();
  Serve(TInfoRequest::Dict, "shpi", dictionary_only);
  EXPECT_EQ(http_.Paths(), (std::vector<std::string>{std::string(kDictionaryPath) + "shpi"}));
}

TEST_F(InfoLookupTest, WeatherAsksForTheChineseNameAndShowsItInTheHint) {
  // The typed initials are looked up in the city table first, ignoring case, and the Chinese name
  // is sent as its percent-encoded UTF-8 bytes.
  http_.answers[std::string(kWeatherPath) + "%E5%8C%97%E4%BA%AC"] = Weather23();
  Serve(TInfoRequest::Weather, "BJ");
  EXPECT_EQ(output_.shown, (std::vector<std::string>{"<WeatherHint>北京", "w6 w5 w7\r\nw13 w12 w14\r\nw18 w17 w19"}));
  // The https prefix of the weather host selects a secure connection and the default port 443.
  EXPECT_TRUE(http_.requests[0].secure);
  EXPECT_EQ(http_.requests[0].port, 443);
}

TEST_F(InfoLookupTest, ForeignCitiesAreAskedForByTheirEnglishName) {
  // No answer is registered, so the request fails; the hint and the path are still there to check.
  Serve(TInfoRequest::Weather, "new york");
  EXPECT_EQ(output_.shown.front(), "<WeatherHint>NEW YORK");
  EXPECT_EQ(http_.Paths(), (std::vector<std::string>{std::string(kWeatherPath) + "NEW+YORK"}));
}

TEST_F(InfoLookupTest, IpIsSentAsTyped) {
  http_.answers[std::string(kIpPath) + "300.1.1.1"] = "<a><s>300.1.1.1</s><s>nowhere</s></a>";
  Serve(TInfoRequest::Ip, "300.1.1.1");
  EXPECT_EQ(output_.shown, (std::vector<std::string>{"<IpHint>", "nowhere"}));
}

TEST_F(InfoLookupTest, FailuresEndWithAnEmptyPanelAfterTheHint) {
  Serve(TInfoRequest::Ip, "1.2.3.4");  // the fake answers 404
  EXPECT_EQ(output_.shown, (std::vector<std::string>{"<IpHint>", ""}));
}

TEST_F(InfoLookupTest, WithoutALookupServiceNothingIsAskedOrShown) {
  // AnyLookupService says whether serving can do anything: without one, the
  // program starts no thread to serve the requests.
  struct Case {
    const char* name;
    // A pointer to member lets each row set one host and leave the others at their defaults.
    std::string settings::TServiceHosts::*host;  // set to `value`; none leaves the defaults
    const char* value;
    bool any;
  };
  const Case cases[] = {
      {"defaults", nullptr, "", false},
      {"update host only", &settings::TServiceHosts::UpdateHost, "update.test", false},
      {"help host only", &settings::TServiceHosts::HelpHost, "help.test", false},
      {"translator not a host", &settings::TServiceHosts::TranslatorHost, "http://[::1", false},
      {"translator", &settings::TServiceHosts::TranslatorHost, "translator.test", true},
      {"dictionary", &settings::TServiceHosts::DictionaryHost, "dict.test:8080", true},
      {"weather", &settings::TServiceHosts::WeatherHost, "https://weather.test", true},
      {"ip", &settings::TServiceHosts::IpHost, "ip.test", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings::TServiceHosts hosts;
    if (c.host) hosts.*c.host = c.value;
    EXPECT_EQ(AnyLookupService(hosts), c.any);
    // The fixture is shared by all the cases, so the records of the previous case must go first.
    http_.requests.clear();
    output_.shown.clear();
    for (const TInfoRequest request : {TInfoRequest::Dict, TInfoRequest::Weather, TInfoRequest::Ip}) {
      // Weather needs a name from the city table. The address serves both as the IP to look up and
      // as a dictionary word.
      Serve(request, request == TInfoRequest::Weather ? "beijing" : "1.2.3.4", hosts);
    }
    // Requests and output must both agree with AnyLookupService, so its answer can't drift from
    // what serving really does.
    EXPECT_EQ(!http_.requests.empty(), c.any);
    EXPECT_EQ(!output_.shown.empty(), c.any);
  }
}

TEST_F(InfoLookupTest, EmptyTextAsksNothing) {
  Serve(TInfoRequest::Dict, "");
  EXPECT_TRUE(http_.requests.empty());
  EXPECT_TRUE(output_.shown.empty());
}

}  // namespace
}  // namespace tindrel::lookup
