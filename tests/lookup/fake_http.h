// An in-memory HTTP client: answers by path, records every request.
#pragma once

#include "platform/http.h"

#include <map>
#include <string>
#include <vector>

namespace tindrel::lookup::testing {

class FakeHttp : public platform::IHttpClient {
 public:
  std::string Get(const platform::THttpRequest& request) override {
    requests.push_back(request);
    const auto found = answers.find(request.path);
    if (found == answers.end()) throw platform::THttpError("404 " + request.path);
    return found->second;
  }

  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    for (const auto& request : requests) paths.push_back(request.path);
    return paths;
  }

  std::map<std::string, std::string> answers;  // by path with query
  std::vector<platform::THttpRequest> requests;
};

}  // namespace tindrel::lookup::testing
