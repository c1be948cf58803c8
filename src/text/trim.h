// Trimming as the classic Trim does it: blanks and control characters (every
// byte up to the space) go from both ends; nothing else is touched, so UTF-8
// and GBK text trims alike.
#pragma once

#include <string_view>

namespace tindrel::text {

inline std::string_view Trim(std::string_view s) {
  const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace tindrel::text
