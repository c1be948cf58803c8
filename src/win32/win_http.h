// HTTP GET through WinHTTP (platform::IHttpClient). Each call opens its own
// session and closes everything before it returns; a secure request speaks
// TLS with the system's certificate checks. The proxy is the system's.
#pragma once

#include "platform/http.h"

namespace tindrel::win32 {

class TWinHttpClient final : public platform::IHttpClient {
 public:
  // Resolving and connecting may each take the request's connect time-out,
  // sending and each wait for answer data its read time-out; the whole body
  // must also arrive within the read time-out of the first answer byte, so a
  // server that dribbles cannot hold the caller for long.
  std::string Get(const platform::THttpRequest& request) override;
};

}  // namespace tindrel::win32
