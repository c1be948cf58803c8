// The shell's special folders the index knows: the four groups whose
// shortcuts are indexed under their switches, and the folders inserted as
// entries themselves by a full reindex.
#pragma once

#include "settings/settings.h"

#include <array>
#include <span>

namespace tindrel::indexing {

// The platform's CSIDL numbers (CSIDL_ADMINTOOLS is csidlAdminTools here:
// <windows.h> makes the CSIDL_ names macros).
enum TCsidl : int {
  csidlDesktop = 0, csidlInternet = 1, csidlPrograms = 2, csidlControls = 3, csidlPrinters = 4,
  csidlPersonal = 5, csidlFavorites = 6, csidlStartup = 7, csidlRecent = 8, csidlSendTo = 9,
  csidlBitBucket = 10, csidlStartMenu = 11, csidlMyDocuments = 12, csidlMyMusic = 13, csidlMyVideo = 14,
  csidlDesktopDirectory = 16, csidlDrives = 17, csidlNetwork = 18, csidlNetHood = 19, csidlFonts = 20,
  csidlTemplates = 21, csidlCommonStartMenu = 22, csidlCommonPrograms = 23, csidlCommonStartup = 24,
  csidlCommonDesktopDirectory = 25, csidlAppData = 26, csidlPrintHood = 27, csidlLocalAppData = 28,
  csidlAltStartup = 29, csidlCommonAltStartup = 30, csidlCommonFavorites = 31, csidlInternetCache = 32,
  csidlCookies = 33, csidlHistory = 34, csidlCommonAppData = 35, csidlWindows = 36, csidlSystem = 37,
  csidlProgramFiles = 38, csidlMyPictures = 39, csidlProfile = 40, csidlProgramFilesCommon = 43,
  csidlCommonTemplates = 45, csidlCommonDocuments = 46, csidlCommonAdminTools = 47, csidlAdminTools = 48,
  csidlCommonMusic = 53, csidlCommonPictures = 54, csidlCommonVideo = 55, csidlCdBurnArea = 59,
  csidlProfiles = 62,
};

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

// One switch and its two folders: the one shared by all users first.
struct TShortcutGroup {
  bool settings::TSettings::*Switch;
  TCsidl Common;
  TCsidl User;
};

inline constexpr std::array<TShortcutGroup, 4> kShortcutGroups = {{
    {&settings::TSettings::AutoIndexAllPrograms, csidlCommonPrograms, csidlPrograms},
    {&settings::TSettings::AutoIndexDesktop, csidlCommonDesktopDirectory, csidlDesktopDirectory},
    {&settings::TSettings::AutoIndexAdministrativeTools, csidlCommonAdminTools, csidlAdminTools},
    {&settings::TSettings::AutoIndexFavorites, csidlCommonFavorites, csidlFavorites},
}};

}  // namespace tindrel::indexing
