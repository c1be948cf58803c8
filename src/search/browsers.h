// The installed web browsers, as the registry lists them for the Start menu.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/registry_reader.h"

namespace tindrel::search {

// Rows name=command: the browser's display name and its start command.
// Names compare without regard to case; the first row of a name wins.
class TBrowserList {
 public:
  // Adds the row unless one of that name is already there.
  void Add(std::string name, std::string command);
  // The command stored under `name`; none when there is no such browser.
  std::optional<std::string_view> Find(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& Rows() const { return rows_; }

 private:
  std::vector<std::pair<std::string, std::string>> rows_;
};

inline constexpr std::string_view kStartMenuInternetKey = "SOFTWARE\\Clients\\StartMenuInternet";

// Reads SOFTWARE\Clients\StartMenuInternet, machine-wide then per-user, for
// reading only: for each subkey, its default value is the display name and
// the default value of its shell\open\command the command. Subkeys with an
// empty name or command are left out, and so is a name already listed.
TBrowserList GetBrowsers(const platform::IRegistryReader& registry);

}  // namespace tindrel::search
