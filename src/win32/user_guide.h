// Online Help: the user guide on the configured help host, or, with no help
// host, the guide the program carries (an HTML page in both languages),
// written to the temporary folder and opened in the default browser.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace tindrel::win32 {

inline constexpr const wchar_t* kUserGuideResource = L"UserGuide";

// Writes the carried guide of `module` to `folder` as "Tindrel User Guide.html"
// and returns its path.
std::filesystem::path WriteUserGuide(HMODULE module, const std::filesystem::path& folder);

// What Online Help opens: "http://<host>/Tindrel/UserGuide.html" (a host
// given with its scheme keeps it), or the carried guide written to the
// temporary folder when `help_host` is empty.
std::wstring UserGuideAddress(HMODULE module, const std::string& help_host);

}  // namespace tindrel::win32
