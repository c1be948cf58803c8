// The update check: asks the update host for the number of the latest
// version and, when it is newer than the program's own, offers to open its
// download in the browser. Every failure is silent -- no host, no answer, an
// error status, an answer that is not a version -- and nothing is offered.
#pragma once

#include "platform/http.h"
#include "platform/shell.h"
#include "settings/utility.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tindrel::lookup {

// The time-out chosen for each stage of the version query: the check runs
// on a thread of its own, so it may wait longer than a lookup.
inline constexpr std::chrono::milliseconds kUpdateTimeout{10000};

// The answer of "/Tindrel/GetLastVersion.php" on the update host, taken
// whole. Throws THttpError when it fails or the host is off (empty).
std::string GetLastVersion(platform::IHttpClient& http, std::string_view update_host);

// The version text of an answer as a download name may carry it: one to
// four dot-separated decimal numbers, a line break at the end ignored; none
// for anything else.
std::optional<std::string> ValidVersion(std::string_view answer);

// The download address of a version on the update host:
// "http://host/Tindrel/Tindrel_1.4.0.0.zip". None when the host is off.
std::optional<std::string> DownloadAddress(std::string_view update_host, std::string_view version);

// Asks the user with a title and a Yes/No message; true for Yes.
using TAskYesNo = std::function<bool(const std::string& title, const std::string& message)>;

// One check: the latest version from the host against the program's product
// version; when newer, the question (UpdateTitle, UpdateMsg) and on Yes the
// download opened with the shell. Never throws.
void CheckForUpdate(platform::IHttpClient& http, std::string_view update_host, const settings::TUtility& utility,
                    platform::IShell& shell, const TAskYesNo& ask) noexcept;

}  // namespace tindrel::lookup
