#include "index/check_is_shortcut.h"

namespace tindrel::index {

void CheckIsShortcut(platform::IRegistry& registry) {
  // Failure is not an error here: the repair needs rights the user may lack.
  registry.AddStringValueIfMissing(platform::RegistryRoot::LocalMachine, "SOFTWARE\\Classes\\lnkfile", "IsShortcut",
                                   "");
}

}  // namespace tindrel::index
