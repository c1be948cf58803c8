// WinHTTP under Wine against a server the test starts on 127.0.0.1: the
// adapter's answers and failures, and the four lookups reading the services'
// fixture answers over real HTTP.
#include "win32/win_http.h"

#include "http_test_server.h"
#include "lookup/info_lookup.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tindrel::win32 {
namespace {

using ::tindrel::testing::THttpAnswer;
using ::tindrel::testing::THttpTestServer;
using namespace std::chrono_literals;

// The tests start a server with a chosen answer, send real requests through TWinHttpClient, and
// compare the returned text, the exception or the path the server saw. The adapter tests call Get
// directly with a request built here, while the lookup tests go through TInfoLookup and choose
// answers by exact path. There the services share one server, so the path alone tells them apart,
// and a path without an entry gets 404. An answer must be in the map before the lookup that asks
// for it.
platform::THttpRequest Request(const THttpTestServer& server, std::string path) {
  platform::THttpRequest request;
  request.host = "127.0.0.1";
  request.port = server.Port();
  request.path = std::move(path);
  request.connect_timeout = 3000ms;
  request.read_timeout = 3000ms;
  return request;
}

// The body mixes multi-byte text, a line break, a control byte and an entity, so decoding or
// newline changes would show. The path must keep its escapes: %5B may become neither [ nor %255B.
TEST(WinHttp, ReturnsTheBodyByteForByteAndSendsThePathAsEncoded) {
  const std::string body = "<a>北京 \r\n\x01 &amp;</a>";
  THttpTestServer server([&](const std::string&) { return THttpAnswer{200, body}; });
  TWinHttpClient client;
  EXPECT_EQ(client.Get(Request(server, "/x.asmx/y?Word=%E5%8C%97+a%5Bb%5D")), body);
  EXPECT_EQ(server.Paths(), (std::vector<std::string>{"/x.asmx/y?Word=%E5%8C%97+a%5Bb%5D"}));
}

TEST(WinHttp, FailuresThrow) {
  struct Case {
    const char* name;
    THttpAnswer answer;
    std::chrono::milliseconds read_timeout;
  };
  // The last two rows answer 200, so only the 20000 ms delay against a 500 ms limit, or the one
  // byte too many, can raise the error.
  const Case cases[] = {
      {"not found", {404, "<html>gone</html>"}, 3000ms},
      {"server error", {500, "<a><b>x</b><b>y</b></a>"}, 3000ms},
      {"slower than the time-out", {200, "<a/>", 20000ms}, 500ms},
      {"body over 1 MiB", {200, std::string(platform::kMaxHttpBody + 1, 'x')}, 3000ms},
  };
  for (const Case& c : cases) {
    THttpTestServer server([&](const std::string&) { return c.answer; });
    TWinHttpClient client;
    platform::THttpRequest request = Request(server, "/");
    request.read_timeout = c.read_timeout;
    EXPECT_THROW(client.Get(request), platform::THttpError) << c.name;
  }
}

// Together with the row of kMaxHttpBody + 1 bytes above, this pins the limit as inclusive.
TEST(WinHttp, ABodyOfExactly1MiBIsRead) {
  THttpTestServer server([](const std::string&) { return THttpAnswer{200, std::string(platform::kMaxHttpBody, 'x')}; });
  TWinHttpClient client;
  EXPECT_EQ(client.Get(Request(server, "/")).size(), platform::kMaxHttpBody);
}

TEST(WinHttp, NoServerOrNoTlsThrows) {
  TWinHttpClient client;
  platform::THttpRequest request;
  {
    // A port nobody listens on any more.
    THttpTestServer gone([](const std::string&) { return THttpAnswer{}; });
    // The port is copied while the server lives; the server is destroyed at the closing brace,
    // before the request is sent.
    request = Request(gone, "/");
  }
  EXPECT_THROW(client.Get(request), platform::THttpError);

  // https:// to a server that speaks plain HTTP: the TLS handshake fails.
  THttpTestServer plain([](const std::string&) { return THttpAnswer{200, "<a/>"}; });
  // Assigning a whole new request also replaces secure, so the flag has to be set afterwards.
  request = Request(plain, "/");
  request.secure = true;
  EXPECT_THROW(client.Get(request), platform::THttpError);
}

// The lookups over real HTTP, against fixture answers by path.
class LookupServices : public ::testing::Test {
 protected:
  LookupServices()
      : server_([this](const std::string& path) {
          // find leaves the map as it is, where operator[] would add an empty answer for an
          // unknown path.
          const auto found = answers_.find(path);
          return found == answers_.end() ? THttpAnswer{404, "not here"} : found->second;
        }) {
    hosts_.TranslatorHost = server_.Host();
    // This setting carries the scheme and a closing slash, while the other three are given bare.
    hosts_.DictionaryHost = "http://" + server_.Host() + "/";
    hosts_.WeatherHost = server_.Host();
    hosts_.IpHost = server_.Host();
  }

  lookup::TInfoLookup Lookup() {
    return lookup::TInfoLookup(client_, hosts_, [](std::string_view key) { return std::string(key) + ": "; });
  }

  // Each string names its own index, so the expected text shows which elements a lookup picked:
  // Strings(2) holds s0 and s1.
  static std::string Strings(int count) {
    std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ArrayOfString xmlns=\"http://WebXml.com.cn/\">\n";
    for (int i = 0; i < count; ++i) body += "  <string>s" + std::to_string(i) + "</string>\n";
    return body + "</ArrayOfString>";
  }

  // Declared before server_, whose handler reads it, so the map is built first and outlives the
  // server.
  std::map<std::string, THttpAnswer> answers_;
  THttpTestServer server_;
  TWinHttpClient client_;
  settings::TServiceHosts hosts_;
};

class NoNewer : public lookup::IInfoOutput {
 public:
  void Show(std::string) override {}
  bool NewerWaiting() override { return false; }
};

constexpr const char* kWeather = "/WebServices/WeatherWebService.asmx/getWeatherbyCityName?theCityName=";
constexpr const char* kTranslator = "/WebServices/TranslatorWebService.asmx/getEnCnTwoWayTranslator?Word=";
constexpr const char* kIp = "/WebServices/IpAddressSearchWebService.asmx/getCountryCityByIp?theIpAddress=";

// With 23 strings, s0 to s22, the weather lines take elements 6, 5, 7, then 13, 12, 14, then 18,
// 17, 19; 22 strings give nothing. The translator and IP lookups take the second string, and the
// translation loses its bar and line break.
TEST_F(LookupServices, TranslatorWeatherAndIp) {
  answers_[std::string(kTranslator) + "ship"] = {
      200, "<ArrayOfString><string>ship</string><string>n. 船|舰\n</string></ArrayOfString>"};
  answers_[std::string(kWeather) + "%E5%8C%97%E4%BA%AC"] = {200, Strings(23)};
  answers_[std::string(kWeather) + "BOSTON"] = {200, Strings(22)};
  answers_[std::string(kIp) + "1.2.3.4"] = {200, Strings(2)};
  lookup::TInfoLookup lookup = Lookup();
  EXPECT_EQ(lookup.TranslateFromTranslatorService("ship"), "n. 船舰");
  EXPECT_EQ(lookup.GetWeatherFromWeatherService("北京"), "s6 s5 s7\r\ns13 s12 s14\r\ns18 s17 s19");
  EXPECT_EQ(lookup.GetWeatherFromWeatherService("BOSTON"), "");
  EXPECT_EQ(lookup.GetIpInfoFromIpService("1.2.3.4"), "s1");
}

// A definition of "not found", in either letter case, leads to a second request with the word in
// square brackets, sent as %5B and %5D. For shpi that brings two suggestions; for xqzv it brings
// none, so the result is empty.
TEST_F(LookupServices, DictionaryDefinitionsSuggestionsAndNotFound) {
  answers_["/ws.php?utf8=true&q=ship"] = {200, "<dict><def>n. 船</def><rel>shipping</rel></dict>"};
  answers_["/ws.php?utf8=true&q=shpi"] = {200, "<dict>\n<def>Not Found</def>\n</dict>"};
  answers_["/ws.php?utf8=true&q=%5Bshpi%5D"] = {200, "<dict><sugg>ship</sugg><sugg>shop</sugg></dict>"};
  answers_["/ws.php?utf8=true&q=xqzv"] = {200, "<dict><def>not found</def></dict>"};
  answers_["/ws.php?utf8=true&q=%5Bxqzv%5D"] = {200, "<dict></dict>"};
  lookup::TInfoLookup lookup = Lookup();
  NoNewer output;
  EXPECT_EQ(lookup.TranslateFromDictionaryService("ship", output), "DictDef: n. 船\r\nDictRel: shipping\r\n");
  EXPECT_EQ(lookup.TranslateFromDictionaryService("shpi", output), "DictSugg: ship; shop");
  EXPECT_EQ(lookup.TranslateFromDictionaryService("xqzv", output), "");
}

TEST_F(LookupServices, BadAnswersShowNothing) {
  // Strings(23) would give both lookups text to show, so an empty result proves the failure was
  // noticed. In the first row only the IP lookup proves it, since two strings are too few for the
  // weather anyway.
  const THttpAnswer bad[] = {
      {200, "<ArrayOfString><string>a</string><string>b</string>"},  // malformed XML
      {500, Strings(23)},                                            // an error status
      {200, Strings(23), 6000ms},                                    // slower than the 3000 ms time-out
      {200, Strings(23) + std::string(platform::kMaxHttpBody, ' ')},  // over 1 MiB
  };
  lookup::TInfoLookup lookup = Lookup();
  for (const THttpAnswer& answer : bad) {
    answers_[std::string(kWeather) + "%E5%8C%97%E4%BA%AC"] = answer;
    answers_[std::string(kIp) + "1.2.3.4"] = answer;
    EXPECT_EQ(lookup.GetWeatherFromWeatherService("北京"), "");
    EXPECT_EQ(lookup.GetIpInfoFromIpService("1.2.3.4"), "");
  }
}

}  // namespace
}  // namespace tindrel::win32
