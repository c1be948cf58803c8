/*
 * Chooses a lookup for the typed text and carries it out, blocking the calling thread during each
 * HTTP request. Serve shows a hint, asks the service and then shows the answer, where an empty
 * answer replaces the hint and so clears the panel. The service methods share Fetch, which turns a
 * failed request into an empty optional, and leave the reading of the body to the parsers. Failure
 * and an unusable answer thus look the same to Serve.
 */
#include "lookup/info_lookup.h"

#include "lookup/city_map.h"
#include "lookup/service_answers.h"
#include "lookup/service_request.h"
#include "search/classify.h"

namespace tindrel::lookup {

TInfoRequest InfoRequestFor(std::string_view text) {
  if (text.empty()) return TInfoRequest::None;
  // The order decides: city names are tried before IP addresses, and whatever is neither goes to
  // the dictionary.
  if (IsCity(text)) return TInfoRequest::Weather;
  if (search::IsIp(text)) return TInfoRequest::Ip;
  return TInfoRequest::Dict;
}

bool AnyLookupService(const settings::TServiceHosts& hosts) {
  for (const std::string* host : {&hosts.TranslatorHost, &hosts.DictionaryHost, &hosts.WeatherHost, &hosts.IpHost}) {
    // The same test that Serve makes before each lookup, so the two agree on which services are
    // on.
    if (ParseServiceHost(*host)) return true;
  }
  return false;
}

// The HTTP client is kept by reference and must outlive this object; the hosts and the callback
// are the object's own.
TInfoLookup::TInfoLookup(platform::IHttpClient& http, settings::TServiceHosts hosts,
                         std::function<std::string(std::string_view key)> get_string)
    : http_(http), hosts_(std::move(hosts)), get_string_(std::move(get_string)) {}

void TInfoLookup::Serve(TInfoRequest request, std::string_view text, IInfoOutput& output) {
  if (text.empty()) return;
  switch (request) {
    case TInfoRequest::Dict:
      // Tested before the hint, so that a service that is off shows nothing at all.
      if (ParseServiceHost(hosts_.TranslatorHost)) {
        output.Show(get_string_("DictHintTranslator"));
        std::string translation = TranslateFromTranslatorService(text);
        // Must be read before the move below, which leaves the string's content unspecified.
        const bool found = !translation.empty();
        output.Show(std::move(translation));
        // The dictionary is asked only when there was no translation and no newer request waits.
        if (found || output.NewerWaiting()) return;
      }
      if (ParseServiceHost(hosts_.DictionaryHost)) {
        output.Show(get_string_("DictHintDictionary"));
        output.Show(TranslateFromDictionaryService(text, output));
      }
      return;
    case TInfoRequest::Weather: {
      if (!ParseServiceHost(hosts_.WeatherHost)) return;
      // A city typed as pinyin or initials is asked for by its Chinese name.
      const std::string_view name = GetCityMap().Value(text);
      // "sh" is asked for as 上海; a text without a row is sent as typed.
      const std::string city(name.empty() ? text : name);
      output.Show(get_string_("WeatherHint") + city);
      output.Show(GetWeatherFromWeatherService(city));
      return;
    }
    case TInfoRequest::Ip:
      if (!ParseServiceHost(hosts_.IpHost)) return;
      output.Show(get_string_("IpHint"));
      output.Show(GetIpInfoFromIpService(text));
      return;
    case TInfoRequest::None:
      return;
  }
}

std::optional<std::string> TInfoLookup::Fetch(const std::string& host, std::string_view path, std::string_view value) {
  // Only the value is encoded; the path already holds its own "?" and "=", which must reach the
  // service unchanged.
  std::optional<platform::THttpRequest> request = ServiceRequest(host, std::string(path) + FormEncode(value));
  if (!request) return std::nullopt;
  request->connect_timeout = kLookupConnectTimeout;
  request->read_timeout = kLookupReadTimeout;
  try {
    return http_.Get(*request);
  } catch (const std::exception&) {
    return std::nullopt;  // no connection, a time-out, an error status: nothing to show
  }
}

std::string TInfoLookup::TranslateFromTranslatorService(std::string_view text) {
  const auto body =
      Fetch(hosts_.TranslatorHost, "/WebServices/TranslatorWebService.asmx/getEnCnTwoWayTranslator?Word=", text);
  return body ? ParseTranslatorAnswer(*body) : std::string();
}

std::string TInfoLookup::TranslateFromDictionaryService(std::string_view text, IInfoOutput& output) {
  const TDictionaryLabels labels{get_string_("DictDef"), get_string_("DictRel"), get_string_("DictSugg")};
  static constexpr std::string_view kPath = "/ws.php?utf8=true&q=";
  if (const auto body = Fetch(hosts_.DictionaryHost, kPath, text)) {
    std::string result = ParseDictionaryAnswer(*body, labels);
    if (!result.empty()) return result;
  }
  // Each request can run into its own time-outs, so a newer request is checked for before the
  // second one starts.
  if (output.NewerWaiting()) return {};
  // Suggestions are asked for with the word in brackets, "helo" as "[helo]", and only after the
  // plain word gave nothing to show.
  std::string bracketed = "[";
  bracketed.append(text).append("]");
  const auto suggestions = Fetch(hosts_.DictionaryHost, kPath, bracketed);
  return suggestions ? ParseSuggestionAnswer(*suggestions, labels) : std::string();
}

std::string TInfoLookup::GetWeatherFromWeatherService(std::string_view city) {
  const auto body =
      Fetch(hosts_.WeatherHost, "/WebServices/WeatherWebService.asmx/getWeatherbyCityName?theCityName=", city);
  return body ? ParseWeatherAnswer(*body) : std::string();
}

std::string TInfoLookup::GetIpInfoFromIpService(std::string_view ip) {
  const auto body =
      Fetch(hosts_.IpHost, "/WebServices/IpAddressSearchWebService.asmx/getCountryCityByIp?theIpAddress=", ip);
  return body ? ParseIpAnswer(*body) : std::string();
}

}  // namespace tindrel::lookup
