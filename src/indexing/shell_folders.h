// The shell's special folders the index knows: the four groups whose
// shortcuts are indexed under their switches, and the folders inserted as
// entries themselves by a full reindex.
#pragma once

#include "platform/shell_folders.h"
#include "settings/shortcut_groups.h"

#include <array>
#include <span>

namespace tindrel::indexing {

using platform::TCsidl;
using enum platform::TCsidl;
using settings::kShortcutGroups;
using settings::TShortcutGroup;

// The folders a full reindex inserts as entries, in call order.
inline constexpr std::array<TCsidl, 50> kSpecialDirs = {
    csidlAdminTools, csidlAltStartup, csidlAppData, csidlBitBucket, csidlCdBurnArea,
    csidlCommonAdminTools, csidlCommonAltStartup, csidlCommonAppData, csidlCommonDesktopDirectory,
    csidlCommonDocuments, csidlCommonFavorites, csidlCommonMusic, csidlCommonPictures,
    csidlCommonPrograms, csidlCommonStartMenu, csidlCommonStartup, csidlCommonTemplates,
    csidlCommonVideo, csidlControls, csidlCookies, csidlDesktop, csidlDesktopDirectory, csidlDrives,
    csidlFavorites, csidlFonts, csidlHistory, csidlInternet, csidlInternetCache, csidlLocalAppData,
    csidlMyDocuments, csidlMyMusic, csidlMyPictures, csidlMyVideo, csidlNetHood, csidlNetwork,
    csidlPersonal, csidlPrinters, csidlPrintHood, csidlProfile, csidlProfiles, csidlProgramFiles,
    csidlProgramFilesCommon, csidlPrograms, csidlRecent, csidlSendTo, csidlStartMenu, csidlStartup,
    csidlSystem, csidlTemplates, csidlWindows,
};

}  // namespace tindrel::indexing
