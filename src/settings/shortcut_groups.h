// The switches that index the shortcuts of special folders, each with its
// two folders.
#pragma once

#include "platform/shell_folders.h"
#include "settings/settings.h"

#include <array>

namespace tindrel::settings {

// One switch and its two folders: the one shared by all users first.
struct TShortcutGroup {
  bool TSettings::*Switch;
  platform::TCsidl Common;
  platform::TCsidl User;
};

using enum platform::TCsidl;

inline constexpr std::array<TShortcutGroup, 4> kShortcutGroups = {{
    {&TSettings::AutoIndexAllPrograms, csidlCommonPrograms, csidlPrograms},
    {&TSettings::AutoIndexDesktop, csidlCommonDesktopDirectory, csidlDesktopDirectory},
    {&TSettings::AutoIndexAdministrativeTools, csidlCommonAdminTools, csidlAdminTools},
    {&TSettings::AutoIndexFavorites, csidlCommonFavorites, csidlFavorites},
}};

}  // namespace tindrel::settings
