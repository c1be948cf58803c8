/*
 * Turns a host setting into a scheme, a host and a port, and builds from these an HTTP request or
 * a browser address. ServiceRequest parses the setting itself, while ServiceAddress takes a result
 * already parsed, so a setting that does not parse yields no request. FormEncode stands apart:
 * ServiceRequest passes the path and query on unchanged, so typed text has to be encoded before it
 * gets there.
 */
#include "lookup/service_request.h"

#include "settings/ascii.h"
#include "text/trim.h"

#include <algorithm>
#include <charconv>

namespace tindrel::lookup {
namespace {

bool IsHostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_';
}

bool IsIpv6Char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
}

// The whole text must be one number from 1 to 65535. Comparing end with the text's end refuses
// "80x", the unsigned target refuses "-1", and from_chars reports a value too large for it as an
// error.
std::optional<std::uint16_t> ParsePort(std::string_view text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535) {
    return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

}  // namespace

std::optional<TServiceHost> ParseServiceHost(std::string_view setting) {
  setting = text::Trim(setting);
  TServiceHost result;
  if (settings::StartsWithNoCase(setting, "https://")) {
    result.secure = true;
    result.port = 443;
    setting.remove_prefix(8);
  } else if (settings::StartsWithNoCase(setting, "http://")) {
    setting.remove_prefix(7);
  }
  // Drops a single slash. Whatever else follows the host makes a check below fail, so "host/x"
  // gives none.
  if (!setting.empty() && setting.back() == '/') setting.remove_suffix(1);

  std::string_view name = setting;
  std::string_view port;
  if (setting.starts_with('[')) {
    const std::size_t close = setting.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // For "[::1]:8080" the bracket closes at 4, so the name is "::1" and the rest ":8080".
    name = setting.substr(1, close - 1);
    const std::string_view rest = setting.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      port = rest.substr(1);
      if (port.empty()) return std::nullopt;
    }
    if (name.empty() || !std::all_of(name.begin(), name.end(), IsIpv6Char)) return std::nullopt;
  } else {
    // An IPv6 address without brackets is refused here: "::1" splits at its first colon into an
    // empty name, and "fe80::1" leaves ":1", which is no port.
    const std::size_t colon = setting.find(':');
    if (colon != std::string_view::npos) {
      name = setting.substr(0, colon);
      port = setting.substr(colon + 1);
      if (port.empty()) return std::nullopt;
    }
    if (name.empty() || !std::all_of(name.begin(), name.end(), IsHostChar)) return std::nullopt;
  }
  if (!port.empty()) {
    const std::optional<std::uint16_t> number = ParsePort(port);
    if (!number) return std::nullopt;
    result.port = *number;
  }
  result.host = name;
  return result;
}

std::optional<platform::THttpRequest> ServiceRequest(std::string_view host_setting, std::string path_and_query) {
  const std::optional<TServiceHost> host = ParseServiceHost(host_setting);
  if (!host) return std::nullopt;
  platform::THttpRequest request;
  request.secure = host->secure;
  request.host = host->host;
  request.port = host->port;
  request.path = std::move(path_and_query);
  return request;
}

std::string ServiceAddress(const TServiceHost& host, std::string_view path) {
  std::string address = host.secure ? "https://" : "http://";
  // A parsed host holds a colon only if it was written in brackets, which ParseServiceHost
  // removed.
  const bool ipv6 = host.host.find(':') != std::string::npos;
  if (ipv6) {
    address.append("[").append(host.host).append("]");
  } else {
    address += host.host;
  }
  if (host.port != (host.secure ? 443 : 80)) address.append(":").append(std::to_string(host.port));
  address += path;
  return address;
}

std::string FormEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  static constexpr std::string_view kKept = "!$'()*-.@_";
  std::string encoded;
  encoded.reserve(text.size() * 3);
  for (const char c : text) {
    // Unsigned, so that the shift below gives an index from 0 to 15 for bytes above 0x7F too: 0xC3
    // becomes "%C3".
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        kKept.find(c) != std::string_view::npos) {
      encoded += c;
    } else if (c == ' ') {
      encoded += '+';
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    }
  }
  return encoded;
}

}  // namespace tindrel::lookup
