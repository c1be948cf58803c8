// The lookups behind the information panel: which service a typed text goes
// to, and the serving of one request -- hints, HTTP requests, answers -- as
// the info thread runs it. Portable: the thread, the window and HTTP come in
// through the ports below.
#pragma once

#include "platform/http.h"
#include "settings/settings.h"

#include <functional>
#include <string>
#include <string_view>

namespace tindrel::lookup {

// What a paused text is looked up as.
enum class TInfoRequest {
  None,     // empty text: the panel is cleared, nothing is asked
  Dict,     // a translation of the word
  Weather,  // the weather of a city (IsCity)
  Ip,       // the location of an IP address (IsIp)
};

// The request for the trimmed text of the edit line.
TInfoRequest InfoRequestFor(std::string_view text);

// Whether any lookup has a service to ask: without one, serving a request
// shows nothing and asks nothing.
bool AnyLookupService(const settings::TServiceHosts& hosts);

// The read time-out of every lookup, and the connect time-out chosen for
// them: a lookup that hangs gives up after about six seconds at most.
inline constexpr std::chrono::milliseconds kLookupReadTimeout{3000};
inline constexpr std::chrono::milliseconds kLookupConnectTimeout{3000};

// What serving a request needs from the thread that runs it.
class IInfoOutput {
 public:
  virtual ~IInfoOutput() = default;
  // Sets the panel's text (empty clears it).
  virtual void Show(std::string text) = 0;
  // Whether a newer request waits, or the thread is stopping: the rest of
  // this one is then not worth a request.
  virtual bool NewerWaiting() = 0;
};

class TInfoLookup {
 public:
  // `get_string` gives the localized texts, the hints with their host filled
  // in. A service whose host is empty is never asked.
  TInfoLookup(platform::IHttpClient& http, settings::TServiceHosts hosts,
              std::function<std::string(std::string_view key)> get_string);

  // Serves one request for the trimmed text `text`.
  void Serve(TInfoRequest request, std::string_view text, IInfoOutput& output);

  // Each returns the text to show, empty when there is nothing to show or
  // the service is off, unreachable or answers nothing usable.
  std::string TranslateFromTranslatorService(std::string_view text);
  std::string TranslateFromDictionaryService(std::string_view text, IInfoOutput& output);
  std::string GetWeatherFromWeatherService(std::string_view city);
  std::string GetIpInfoFromIpService(std::string_view ip);

 private:
  // The body of the answer to path + the encoded value, or none on failure.
  std::optional<std::string> Fetch(const std::string& host, std::string_view path, std::string_view value);

  platform::IHttpClient& http_;
  settings::TServiceHosts hosts_;
  std::function<std::string(std::string_view key)> get_string_;
};

}  // namespace tindrel::lookup
