// Splitting the include settings ("IncludeExt", "IncludeDir") into items.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tindrel::indexing {

// Items end at a comma, a carriage return or a line feed. Blanks (and line
// breaks) before an item are skipped; blanks at its end stay. A comma
// between single or double quotes does not split, and the quotes stay in the
// item. Empty items are dropped; order and letter case are kept.
std::vector<std::string> ParseSettingItems(std::string_view text);

}  // namespace tindrel::indexing
