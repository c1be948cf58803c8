/*
 * Checks how a user's host setting and a path turn into an HTTP request. ParseServiceHost splits
 * the setting into scheme, host and port or refuses it, ServiceRequest joins the parsed host with
 * a path, and ServiceAddress writes the parts back as a URL. FormEncode escapes query text byte by
 * byte.
 */
#include "lookup/service_request.h"

#include <gtest/gtest.h>

namespace tindrel::lookup {
namespace {

TEST(ServiceRequest, FormEncodesUtf8Bytes) {
  EXPECT_EQ(FormEncode("AZaz09!$'()*-.@_"), "AZaz09!$'()*-.@_");
  EXPECT_EQ(FormEncode("new york"), "new+york");
  EXPECT_EQ(FormEncode("北京"), "%E5%8C%97%E4%BA%AC");
  // A literal plus has to become %2B because a blank is written as a plus; left alone, "c+d" would
  // read back as "c d".
  EXPECT_EQ(FormEncode("a&b=c+d/e?f#g%~[]"), "a%26b%3Dc%2Bd%2Fe%3Ff%23g%25%7E%5B%5D");
  // The explicit length 2 keeps the NUL byte, at which a plain literal would end.
  EXPECT_EQ(FormEncode(std::string("\0\x7f", 2)), "%00%7F");
}

TEST(ServiceRequest, HostSettings) {
  struct Case {
    const char* setting;
    bool valid;
    // The defaults let refused rows stop after the valid flag.
    bool secure = false;
    const char* host = "";
    int port = 0;
  };
  const Case cases[] = {
      {"webservice.example.com", true, false, "webservice.example.com", 80},
      {"127.0.0.1:8080", true, false, "127.0.0.1", 8080},
      {"https://dict.example.org", true, true, "dict.example.org", 443},
      {"HTTPS://dict.example.org:8443/", true, true, "dict.example.org", 8443},
      {"http://host_1", true, false, "host_1", 80},
      {"  host  ", true, false, "host", 80},
      {"[::1]:81", true, false, "::1", 81},
      {"https://[::1]", true, true, "::1", 443},
      {"", false},
      {"   ", false},
      {"https://", false},
      {"host:", false},
      {"host:0", false},
      {"host:65536", false},
      {"host:80x", false},
      {"host/path", false},
      {"user@host", false},
      {"ho st", false},
      {"ftp://host", false},
      {"[::1", false},
      {"[::1]x", false},
      {"a:1:2", false},
  };
  for (const Case& c : cases) {
    const std::optional<TServiceHost> host = ParseServiceHost(c.setting);
    // Fatal on purpose: the lines below dereference the result.
    ASSERT_EQ(host.has_value(), c.valid) << c.setting;
    if (!host) continue;
    EXPECT_EQ(host->secure, c.secure) << c.setting;
    EXPECT_EQ(host->host, c.host) << c.setting;
    EXPECT_EQ(host->port, c.port) << c.setting;
  }
}

TEST(ServiceRequest, AddressesShowOnlyAPortThatIsNotTheDefault) {
  EXPECT_EQ(ServiceAddress({false, "h", 80}, "/p"), "http://h/p");
  EXPECT_EQ(ServiceAddress({false, "h", 8080}, "/p"), "http://h:8080/p");
  EXPECT_EQ(ServiceAddress({true, "h", 443}, "/p"), "https://h/p");
  // The host is held without brackets, so they are added back here, and 8443 is shown because the
  // default for https is 443.
  EXPECT_EQ(ServiceAddress({true, "::1", 8443}, "/p"), "https://[::1]:8443/p");
}

TEST(ServiceRequest, EmptyHostBuildsNoRequest) {
  EXPECT_EQ(ServiceRequest("", "/x"), std::nullopt);
  const auto request = ServiceRequest("https://h:9", "/x?y=1");
  ASSERT_TRUE(request);
  EXPECT_TRUE(request->secure);
  EXPECT_EQ(request->host, "h");
  EXPECT_EQ(request->port, 9);
  EXPECT_EQ(request->path, "/x?y=1");
}

}  // namespace
}  // namespace tindrel::lookup
