// Requests to the configured web services: where a host setting points, and
// the form encoding of the typed text in a query.
//
// A host setting is a name or an address with an optional ":port"
// ("127.0.0.1:8080", "[::1]:8080"), optionally written with "http://" or
// "https://" in front; "https://" makes the request use TLS. An empty setting
// switches the service off: no request is built, so nothing leaves the
// machine for a service the user did not choose.
#pragma once

#include "platform/http.h"

#include <optional>
#include <string>
#include <string_view>

namespace tindrel::lookup {

// Where a host setting points; none when it is empty or not a host.
struct TServiceHost {
  bool secure = false;
  std::string host;  // without brackets for an IPv6 address
  std::uint16_t port = 80;
};
std::optional<TServiceHost> ParseServiceHost(std::string_view setting);

// The request for `path_and_query` on the host of a setting; none when the
// setting switches the service off.
std::optional<platform::THttpRequest> ServiceRequest(std::string_view host_setting, std::string path_and_query);

// The address a browser opens for a path on the host: "https://host:8443/x".
std::string ServiceAddress(const TServiceHost& host, std::string_view path);

// The form encoding of UTF-8 text: ASCII letters, digits and ! $ ' ( ) * - .
// @ _ stay, a blank becomes "+", every other byte "%" and two upper-case
// hexadecimal digits.
std::string FormEncode(std::string_view text);

}  // namespace tindrel::lookup
