// The text of one element of the settings file, between its tags.
//
// The file is pure ASCII when we write it: the five XML specials become
// entities, a character the ANSI code page holds becomes its code page bytes
// with every byte from 0x80 up written as a two-digit character reference
// ("&#xC4;"), and a character the code page lacks becomes a reference to its
// own code point with at least four digits ("&#x6587;", "&#x00C4;"), so no
// text is lost whatever the code page.
//
// Reading reverses that: decimal references and hexadecimal ones of one or
// two digits below 0x100 are code page bytes, decoded together with the ASCII
// around them (a GBK trail byte may be a plain ASCII letter); other references
// are characters. Raw bytes from
// 0x80 up, which a hand-edited file may hold, are code page bytes too, unless
// the file declares itself UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "platform/ansi_code_page.h"

namespace tindrel::settings {

enum class TRawEncoding { Ansi, Utf8 };

// The escaped element text of a UTF-8 value.
std::string EncodeConfigText(std::string_view value, const platform::IAnsiCodePage& ansi);

// The UTF-8 value of escaped element text. Entity names are matched without
// regard to case; an "&" that starts no known entity or reference is text.
std::string DecodeConfigText(std::string_view raw, TRawEncoding encoding, const platform::IAnsiCodePage& ansi);

}  // namespace tindrel::settings
