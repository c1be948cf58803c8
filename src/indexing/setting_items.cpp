#include "indexing/setting_items.h"

namespace tindrel::indexing {

std::vector<std::string> ParseSettingItems(std::string_view text) {
  std::vector<std::string> items;
  std::size_t i = 0;
  while (i < text.size()) {
    // Every byte up to the space counts as a blank here, line breaks included.
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
    std::string item;
    char quote = 0;
    for (; i < text.size(); ++i) {
      const char c = text[i];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == ',' || c == '\r' || c == '\n') {
        break;
      }
      item += c;
    }
    if (i < text.size()) ++i;  // the separator
    if (!item.empty()) items.push_back(std::move(item));
  }
  return items;
}

}  // namespace tindrel::indexing
