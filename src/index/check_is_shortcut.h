// A shell registry value that shortcuts depend on: without "IsShortcut" under
// the lnkfile class, Explorer shows shortcuts without their arrow and some
// shell calls stop treating them as links.
#pragma once

#include "platform/registry.h"

namespace tindrel::index {

// Creates the empty string value "IsShortcut" under
// HKEY_LOCAL_MACHINE\SOFTWARE\Classes\lnkfile when it is missing. An existing
// value is left as it is; a key that cannot be written (no administrator
// rights) is silently left alone.
void CheckIsShortcut(platform::IRegistry& registry);

}  // namespace tindrel::index
