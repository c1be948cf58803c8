/*
 * Fetches a version text from the update host, validates it and, on the user's Yes, hands a
 * download address to the shell. CheckForUpdate runs these steps in order and stops at the first
 * that gives nothing. GetLastVersion fails by throwing and the helpers by returning none; the
 * catch-all in CheckForUpdate absorbs the former. The answer passes ValidVersion before it is
 * compared, shown or put into an address, so only digits and dots get that far.
 */
#include "lookup/update_check.h"

#include "lookup/service_request.h"

namespace tindrel::lookup {
namespace {

constexpr std::string_view kVersionPath = "/Tindrel/GetLastVersion.php";
constexpr std::size_t kMaxPieces = 4;
// The largest piece, 999999999, still fits a signed 32-bit integer.
constexpr std::size_t kMaxPieceDigits = 9;

}  // namespace

std::string GetLastVersion(platform::IHttpClient& http, std::string_view update_host) {
  std::optional<platform::THttpRequest> request = ServiceRequest(update_host, std::string(kVersionPath));
  if (!request) throw platform::THttpError("the update host is not set");
  request->connect_timeout = kUpdateTimeout;
  request->read_timeout = kUpdateTimeout;
  return http.Get(*request);
}

std::optional<std::string> ValidVersion(std::string_view answer) {
  while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.remove_suffix(1);
  std::size_t pieces = 1;
  std::size_t digits = 0;
  for (const char c : answer) {
    if (c == '.') {
      // A dot needs digits before it, which refuses ".1" and "1..2"; in "1.2.3.4.5" the fourth dot
      // raises pieces to 5.
      if (digits == 0 || ++pieces > kMaxPieces) return std::nullopt;
      digits = 0;
    } else if (c >= '0' && c <= '9') {
      if (++digits > kMaxPieceDigits) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  // Refuses an empty answer and one ending in a dot, such as "1.2.".
  if (digits == 0) return std::nullopt;
  return std::string(answer);
}

std::optional<std::string> DownloadAddress(std::string_view update_host, std::string_view version) {
  const std::optional<TServiceHost> host = ParseServiceHost(update_host);
  const std::optional<std::string> valid = ValidVersion(version);
  if (!host || !valid) return std::nullopt;
  return ServiceAddress(*host, "/Tindrel/Tindrel_" + *valid + ".zip");
}

void CheckForUpdate(platform::IHttpClient& http, std::string_view update_host, const settings::TUtility& utility,
                    platform::IShell& shell, const TAskYesNo& ask) noexcept {
  try {
    const std::optional<std::string> latest = ValidVersion(GetLastVersion(http, update_host));
    if (!latest || !settings::TUtility::CheckVersion(*latest, utility.ProductVersion())) return;
    const std::optional<std::string> address = DownloadAddress(update_host, *latest);
    if (!address) return;
    std::string message = utility.GetString("UpdateMsg");
    // A plain text replacement of the first "%s", not a format call; a message without it is shown
    // as it is.
    if (const std::size_t at = message.find("%s"); at != std::string::npos) message.replace(at, 2, *latest);
    if (!ask(utility.GetString("UpdateTitle"), message)) return;
    shell.Execute(platform::TShellCall{"open", *address, "", ""});
  } catch (...) {
    // No failure of the check is ever shown.
  }
}

}  // namespace tindrel::lookup
