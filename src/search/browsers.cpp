/*
 * Collects name and command pairs from two registry roots into one list, where Add drops repeated
 * names; a browser registered under both roots therefore keeps its machine-wide command.
 */
#include "search/browsers.h"

#include <algorithm>

#include "text/case_fold.h"

namespace tindrel::search {

void TBrowserList::Add(std::string name, std::string command) {
  if (Find(name)) return;
  rows_.emplace_back(std::move(name), std::move(command));
}

std::optional<std::string_view> TBrowserList::Find(std::string_view name) const {
  const auto it = std::find_if(rows_.begin(), rows_.end(),
                               [&](const auto& row) { return text::EqualsFoldCase(row.first, name); });
  if (it == rows_.end()) return std::nullopt;
  // The view points into the stored row, so it is valid only while the list lives and no later Add
  // moves the rows.
  return std::string_view(it->second);
}

TBrowserList GetBrowsers(const platform::IRegistryReader& registry) {
  TBrowserList list;
  for (const platform::RegistryRoot root : {platform::RegistryRoot::LocalMachine, platform::RegistryRoot::CurrentUser}) {
    const auto subkeys = registry.SubKeyNames(root, kStartMenuInternetKey);
    // A root whose key cannot be opened is skipped; the other one still counts.
    if (!subkeys) continue;
    for (const std::string& subkey : *subkeys) {
      const std::string key = std::string(kStartMenuInternetKey) + "\\" + subkey;
      const std::optional<std::string> name = registry.DefaultValue(root, key);
      // Checked before Add, so an incomplete subkey cannot claim a name and block a complete one
      // that follows.
      if (!name || name->empty()) continue;
      const std::optional<std::string> command = registry.DefaultValue(root, key + "\\shell\\open\\command");
      if (!command || command->empty()) continue;
      list.Add(*name, *command);
    }
  }
  return list;
}

}  // namespace tindrel::search
