// Resolving the shell's special folders (identified by CSIDL numbers).
#pragma once

#include <string>

namespace tindrel::platform {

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


class ISpecialFolders {
 public:
  virtual ~ISpecialFolders() = default;
  // The folder's path as the platform gives it, without creating it; empty
  // when the folder has no path (virtual folders such as the recycle bin).
  virtual std::string GetSpecialFolderPath(int csidl) const = 0;
};

}  // namespace tindrel::platform
