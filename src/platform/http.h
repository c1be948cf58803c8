// HTTP GET, for the online lookups and the update check. One call is one
// request on a connection of its own; nothing is kept between calls.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace tindrel::platform {

// An answer body longer than this fails the request: the services answer in
// a few kilobytes, and a client that read without end could be made to fill
// the memory.
inline constexpr std::size_t kMaxHttpBody = 1024 * 1024;

struct THttpRequest {
  bool secure = false;  // TLS (https) instead of plain HTTP
  std::string host;     // a name or an address, without the port
  std::uint16_t port = 80;
  std::string path;  // with the query, already encoded: "/ws.php?utf8=true&q=a"
  // Each of resolving the name, connecting, sending and waiting for the
  // answer may take this long.
  std::chrono::milliseconds connect_timeout{3000};
  std::chrono::milliseconds read_timeout{3000};
};

// No answer, an HTTP status other than 2xx, or a body over kMaxHttpBody.
class THttpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class IHttpClient {
 public:
  virtual ~IHttpClient() = default;

  // The body of a successful answer (status 2xx), byte for byte. Throws
  // THttpError for every failure.
  virtual std::string Get(const THttpRequest& request) = 0;
};

}  // namespace tindrel::platform
