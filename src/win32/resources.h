// Names of the resources tindrel.exe carries (see resources/tindrel.rc).
#pragma once

namespace tindrel::win32 {

inline constexpr const wchar_t* kMainIconResource = L"MAINICON";
inline constexpr const wchar_t* kBackgroundResource = L"Bg";

// The eight 16 x 16 kind icons, raw .ico files, in the order the window loads them.
inline constexpr const wchar_t* kKindIconResources[] = {
    L"IconDir", L"IconUrl", L"IconEmail", L"IconCommand", L"IconGoogle", L"IconArrow", L"IconContact", L"IconOutlook",
};

}  // namespace tindrel::win32
