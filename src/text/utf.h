// UTF-8 and UTF-16 conversion. The core holds text as UTF-8; the Win32 layer
// speaks UTF-16. Malformed input never throws: each bad sequence becomes
// U+FFFD, so text from outside (files, the registry, the network) is shown
// rather than lost.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tindrel::text {

inline constexpr char32_t kReplacement = U'\uFFFD';

// Decodes the code point at `pos` and advances `pos` past it. A malformed or
// truncated sequence yields kReplacement and advances by one byte.
char32_t DecodeUtf8(std::string_view s, std::size_t& pos);

void AppendUtf8(std::string& out, char32_t cp);

bool IsValidUtf8(std::string_view s);

// Where the run of ASCII characters of `s` that begins at `pos` ends.
std::size_t AsciiPrefix(std::string_view s, std::size_t pos = 0) noexcept;

// The text with every malformed sequence replaced by U+FFFD, as DecodeUtf8
// reads it; valid text comes back unchanged.
std::string ToValidUtf8(std::string_view s);

std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);

}  // namespace tindrel::text
