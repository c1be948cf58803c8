// Address-book properties as texts: the name of a property (TagNames, by its
// identifier) and its value by type, as the reader hands them to the sync in
// the form NAME=value.
#pragma once

#include "platform/address_book.h"
#include "platform/locale_format.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tindrel::contacts {

// Property types (the lower 16 bits of a tag).
inline constexpr std::uint16_t PT_I2 = 0x0002;
inline constexpr std::uint16_t PT_LONG = 0x0003;
inline constexpr std::uint16_t PT_R4 = 0x0004;
inline constexpr std::uint16_t PT_DOUBLE = 0x0005;
inline constexpr std::uint16_t PT_ERROR = 0x000A;
inline constexpr std::uint16_t PT_BOOLEAN = 0x000B;
inline constexpr std::uint16_t PT_STRING8 = 0x001E;
inline constexpr std::uint16_t PT_UNICODE = 0x001F;
inline constexpr std::uint16_t PT_SYSTIME = 0x0040;
inline constexpr std::uint16_t PT_BINARY = 0x0102;

constexpr std::uint16_t PropId(std::uint32_t tag) { return static_cast<std::uint16_t>(tag >> 16); }
constexpr std::uint16_t PropType(std::uint32_t tag) { return static_cast<std::uint16_t>(tag & 0xFFFF); }

// The published name of a property identifier without its PR_ prefix; the
// first name of the table wins where names share an identifier. None when
// the identifier is not in the table.
std::optional<std::string_view> TagName(std::uint16_t prop_id);

// The property's name, or its identifier as "[%X]" when the table lacks it.
std::string SPropValueToTypeStr(const platform::TPropValue& value);

// The property's value as text, by type. Text in either form (8-bit or
// Unicode) is the text itself.
std::string SPropValueToStr(const platform::TPropValue& value, const platform::ILocaleFormat& locale);

// A number in the general form: 15 significant digits, no trailing zeros,
// the exponent form for very large or small magnitudes, `separator` as the
// decimal separator.
std::string FloatToStr(double number, std::string_view separator);

}  // namespace tindrel::contacts
