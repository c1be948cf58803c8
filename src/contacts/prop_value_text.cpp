/*
 * Turns an address-book property into the two halves of a NAME=value text. The 32-bit tag steers
 * both: its upper half is looked up in TagNames for the name, its lower half selects how
 * SPropValueToStr reads the value. Numbers and times sit in `bits`, strings in `text` and binary
 * data in `bytes`. Dates and the decimal separator come from the locale passed in, and FloatToStr
 * lays out the digits of both floating-point types. An unknown identifier or type gives a
 * bracketed text instead of an error.
 */
#include "contacts/prop_value_text.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <utility>

namespace tindrel::contacts {
namespace {

struct TTagName {
  std::uint16_t id;
  const char* name;
};

// The published property names of the address book by identifier, in the
// order of the published tag table. Names that share an identifier with an
// earlier one (OFFICE_TELEPHONE_NUMBER, CELLULAR_TELEPHONE_NUMBER,
// BUSINESS_ADDRESS_CITY, ...) never win and are left out; the sync relies on
// the winners MOBILE_TELEPHONE_NUMBER and BUSINESS_TELEPHONE_NUMBER.
constexpr TTagName TagNames[] = {
    {0x0FFF, "ENTRYID"}, {0x0FFE, "OBJECT_TYPE"}, {0x0FFD, "ICON"}, {0x0FFC, "MINI_ICON"},
    {0x0FFB, "STORE_ENTRYID"}, {0x0FFA, "STORE_RECORD_KEY"}, {0x0FF9, "RECORD_KEY"},
    {0x0FF8, "MAPPING_SIGNATURE"}, {0x0FF7, "ACCESS_LEVEL"}, {0x0FF6, "INSTANCE_KEY"}, {0x0FF5, "ROW_TYPE"},
    {0x0FF4, "ACCESS"}, {0x3000, "ROWID"}, {0x3001, "DISPLAY_NAME"}, {0x3002, "ADDRTYPE"},
    {0x3003, "EMAIL_ADDRESS"}, {0x3004, "COMMENT"}, {0x3005, "DEPTH"}, {0x3006, "PROVIDER_DISPLAY"},
    {0x3007, "CREATION_TIME"}, {0x3008, "LAST_MODIFICATION_TIME"}, {0x3009, "RESOURCE_FLAGS"},
    {0x300A, "PROVIDER_DLL_NAME"}, {0x300B, "SEARCH_KEY"}, {0x300C, "PROVIDER_UID"},
    {0x300D, "PROVIDER_ORDINAL"}, {0x3600, "CONTAINER_FLAGS"}, {0x3601, "FOLDER_TYPE"},
    {0x3602, "CONTENT_COUNT"}, {0x3603, "CONTENT_UNREAD"}, {0x3604, "CREATE_TEMPLATES"},
    {0x3605, "DETAILS_TABLE"}, {0x3607, "SEARCH"}, {0x3609, "SELECTABLE"}, {0x360A, "SUBFOLDERS"},
    {0x360B, "STATUS"}, {0x360C, "ANR"}, {0x360D, "CONTENTS_SORT_ORDER"}, {0x360E, "CONTAINER_HIERARCHY"},
    {0x360F, "CONTAINER_CONTENTS"}, {0x3610, "FOLDER_ASSOCIATED_CONTENTS"}, {0x3611, "DEF_CREATE_DL"},
    {0x3612, "DEF_CREATE_MAILUSER"}, {0x3613, "CONTAINER_CLASS"}, {0x3614, "CONTAINER_MODIFY_VERSION"},
    {0x3615, "AB_PROVIDER_ID"}, {0x3616, "DEFAULT_VIEW_ENTRYID"}, {0x3617, "ASSOC_CONTENT_COUNT"},
    {0x3900, "DISPLAY_TYPE"}, {0x3902, "TEMPLATEID"}, {0x3904, "PRIMARY_CAPABILITY"},
    {0x39FF, "7BIT_DISPLAY_NAME"}, {0x3A00, "ACCOUNT"}, {0x3A01, "ALTERNATE_RECIPIENT"},
    {0x3A02, "CALLBACK_TELEPHONE_NUMBER"}, {0x3A03, "CONVERSION_PROHIBITED"},
    {0x3A04, "DISCLOSE_RECIPIENTS"}, {0x3A05, "GENERATION"}, {0x3A06, "GIVEN_NAME"},
    {0x3A07, "GOVERNMENT_ID_NUMBER"}, {0x3A08, "BUSINESS_TELEPHONE_NUMBER"},
    {0x3A09, "HOME_TELEPHONE_NUMBER"}, {0x3A0A, "INITIALS"}, {0x3A0B, "KEYWORD"}, {0x3A0C, "LANGUAGE"},
    {0x3A0D, "LOCATION"}, {0x3A0E, "MAIL_PERMISSION"}, {0x3A0F, "MHS_COMMON_NAME"},
    {0x3A10, "ORGANIZATIONAL_ID_NUMBER"}, {0x3A11, "SURNAME"}, {0x3A12, "ORIGINAL_ENTRYID"},
    {0x3A13, "ORIGINAL_DISPLAY_NAME"}, {0x3A14, "ORIGINAL_SEARCH_KEY"}, {0x3A15, "POSTAL_ADDRESS"},
    {0x3A16, "COMPANY_NAME"}, {0x3A17, "TITLE"}, {0x3A18, "DEPARTMENT_NAME"}, {0x3A19, "OFFICE_LOCATION"},
    {0x3A1A, "PRIMARY_TELEPHONE_NUMBER"}, {0x3A1B, "BUSINESS2_TELEPHONE_NUMBER"},
    {0x3A1C, "MOBILE_TELEPHONE_NUMBER"}, {0x3A1D, "RADIO_TELEPHONE_NUMBER"},
    {0x3A1E, "CAR_TELEPHONE_NUMBER"}, {0x3A1F, "OTHER_TELEPHONE_NUMBER"},
    {0x3A20, "TRANSMITABLE_DISPLAY_NAME"}, {0x3A21, "PAGER_TELEPHONE_NUMBER"}, {0x3A22, "USER_CERTIFICATE"},
    {0x3A23, "PRIMARY_FAX_NUMBER"}, {0x3A24, "BUSINESS_FAX_NUMBER"}, {0x3A25, "HOME_FAX_NUMBER"},
    {0x3A26, "COUNTRY"}, {0x3A27, "LOCALITY"}, {0x3A28, "STATE_OR_PROVINCE"}, {0x3A29, "STREET_ADDRESS"},
    {0x3A2A, "POSTAL_CODE"}, {0x3A2B, "POST_OFFICE_BOX"}, {0x3A2C, "TELEX_NUMBER"}, {0x3A2D, "ISDN_NUMBER"},
    {0x3A2E, "ASSISTANT_TELEPHONE_NUMBER"}, {0x3A2F, "HOME2_TELEPHONE_NUMBER"}, {0x3A30, "ASSISTANT"},
    {0x3A40, "SEND_RICH_INFO"}, {0x3A41, "WEDDING_ANNIVERSARY"}, {0x3A42, "BIRTHDAY"}, {0x3A43, "HOBBIES"},
    {0x3A44, "MIDDLE_NAME"}, {0x3A45, "DISPLAY_NAME_PREFIX"}, {0x3A46, "PROFESSION"},
    {0x3A47, "PREFERRED_BY_NAME"}, {0x3A48, "SPOUSE_NAME"}, {0x3A49, "COMPUTER_NETWORK_NAME"},
    {0x3A4A, "CUSTOMER_ID"}, {0x3A4B, "TTYTDD_PHONE_NUMBER"}, {0x3A4C, "FTP_SITE"}, {0x3A4D, "GENDER"},
    {0x3A4E, "MANAGER_NAME"}, {0x3A4F, "NICKNAME"}, {0x3A50, "PERSONAL_HOME_PAGE"},
    {0x3A51, "BUSINESS_HOME_PAGE"}, {0x3A52, "CONTACT_VERSION"}, {0x3A53, "CONTACT_ENTRYIDS"},
    {0x3A54, "CONTACT_ADDRTYPES"}, {0x3A55, "CONTACT_DEFAULT_ADDRESS_INDEX"},
    {0x3A56, "CONTACT_EMAIL_ADDRESSES"}, {0x3A57, "COMPANY_MAIN_PHONE_NUMBER"},
    {0x3A58, "CHILDRENS_NAMES"}, {0x3A59, "HOME_ADDRESS_CITY"}, {0x3A5A, "HOME_ADDRESS_COUNTRY"},
    {0x3A5B, "HOME_ADDRESS_POSTAL_CODE"}, {0x3A5C, "HOME_ADDRESS_STATE_OR_PROVINCE"},
    {0x3A5D, "HOME_ADDRESS_STREET"}, {0x3A5E, "HOME_ADDRESS_POST_OFFICE_BOX"},
    {0x3A5F, "OTHER_ADDRESS_CITY"}, {0x3A60, "OTHER_ADDRESS_COUNTRY"}, {0x3A61, "OTHER_ADDRESS_POSTAL_CODE"},
    {0x3A62, "OTHER_ADDRESS_STATE_OR_PROVINCE"}, {0x3A63, "OTHER_ADDRESS_STREET"},
    {0x3A64, "OTHER_ADDRESS_POST_OFFICE_BOX"}, {0x3A70, "USER_X509_CERTIFICATE"},
    {0x3A71, "SEND_INTERNET_ENCODING"}, {0x0C15, "RECIPIENT_TYPE"},
};

// Upper-case hexadecimal, padded with zeros to `width`: 0x1F gives "1F" with width 0 and
// "0000001F" with width 8. A 32-bit value needs at most 8 digits, so the buffer suffices for the
// widths used here.
std::string UpperHex(unsigned value, int width = 0) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*X", width, value);
  return buffer;
}

bool IsMidnight(const platform::TLocalTime& time) {
  return time.hour == 0 && time.minute == 0 && time.second == 0 && time.millisecond == 0;
}

}  // namespace

// A linear search, since the table is not sorted by identifier: it starts at 0x0FFF going down,
// continues from 0x3000 going up and ends with 0x0C15. The view points at a string literal and
// stays valid for the whole run.
std::optional<std::string_view> TagName(std::uint16_t prop_id) {
  for (const TTagName& tag : TagNames) {
    if (tag.id == prop_id) return tag.name;
  }
  return std::nullopt;
}

// The type half of the tag plays no part: 0x3A1C001F and 0x3A1C001E both give
// "MOBILE_TELEPHONE_NUMBER". An identifier the table lacks, such as 0x8001, gives "[8001]".
std::string SPropValueToTypeStr(const platform::TPropValue& value) {
  if (const auto name = TagName(PropId(value.ulPropTag))) return std::string(*name);
  std::string text = "[";
  text += UpperHex(PropId(value.ulPropTag));
  text += ']';
  return text;
}

std::string FloatToStr(double number, std::string_view separator) {
  // NaN and infinity must leave before the digits are taken: their printed forms contain no "e",
  // and the loop below runs until it meets one.
  if (std::isnan(number)) return "NAN";
  if (std::isinf(number)) return number < 0 ? "-INF" : "INF";
  if (number == 0) return "0";
  // 15 significant digits, d.dddddddddddddde±x, rounded by the library.
  char buffer[40];
  // The sign is left off here and put back when `out` is started. Rounding happens in this call,
  // so the exponent read later already includes a carry: 999999999999999.9 prints as
  // 1.00000000000000e+15 and takes the exponent form.
  std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(number));
  std::string digits;
  const char* p = buffer;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits += *p;
  }
  // The loop left `p` on the "e", so this reads the signed exponent after it: "+03" gives 3, "-05"
  // gives -5.
  const int exponent = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = number < 0 ? "-" : "";
  // The value is d.ddd times ten to `exponent`. Up to 14, the whole part fits in the 15 digits
  // kept; from -4 down to -1, at most three zeros follow the separator. Outside this range the
  // exponent form is used.
  if (exponent >= -4 && exponent <= 14) {
    if (exponent >= 0) {
      const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
      // `whole` is the number of digits before the separator. 100 has the digits "1" and exponent
      // 2, so two zeros are added; 1234.5 has "12345" and exponent 3, so the separator goes after
      // the fourth digit.
      if (digits.size() <= whole) {
        out.append(digits).append(whole - digits.size(), '0');
      } else {
        out.append(digits, 0, whole).append(separator).append(digits, whole);
      }
    } else {
      // 0.05 has the digit "5" and exponent -2, so one zero stands between the separator and the
      // digit.
      out.append("0").append(separator).append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
    }
  } else {
    // One digit, then the rest if there is one: 1.5e20 becomes "1.5E20" with a point as separator,
    // and 0.00001 becomes "1E-5", with no plus sign or padding in the exponent.
    out.append(digits, 0, 1);
    if (digits.size() > 1) out.append(separator).append(digits, 1);
    out.append("E").append(std::to_string(exponent));
  }
  return out;
}

std::string SPropValueToStr(const platform::TPropValue& value, const platform::ILocaleFormat& locale) {
  const std::uint64_t bits = value.bits;
  switch (PropType(value.ulPropTag)) {
    // The mask keeps the low 16 bits and the cast restores the sign: 0xFFFF gives "-1". PT_LONG
    // does the same with 32 bits.
    case PT_I2: return std::to_string(static_cast<std::int16_t>(bits & 0xFFFF));
    case PT_LONG: return std::to_string(static_cast<std::int32_t>(bits & 0xFFFFFFFF));
    case PT_R4:
      // The float is widened to double and still printed with 15 digits, so its own rounding
      // shows: 0.1 stored as a float gives 0.100000001490116.
      return FloatToStr(std::bit_cast<float>(static_cast<std::uint32_t>(bits & 0xFFFFFFFF)),
                        locale.DecimalSeparator());
    case PT_DOUBLE: return FloatToStr(std::bit_cast<double>(bits), locale.DecimalSeparator());
    // An error code gives an empty value, which WabContactDetails leaves out of the details.
    case PT_ERROR: return {};
    // Read without a sign, unlike PT_I2: 0xFFFF gives "65535", and 1 gives "1".
    case PT_BOOLEAN: return std::to_string(static_cast<std::uint16_t>(bits & 0xFFFF));
    case PT_STRING8:
    case PT_UNICODE: return value.text;
    case PT_SYSTIME: {
      // All 64 bits are the file time. Midnight is tested after the conversion to local time, so a
      // value that is a plain date here shows no time of day, while the same instant in another
      // time zone may show one.
      const platform::TLocalTime local = locale.FileTimeToLocal(bits);
      std::string text = locale.ShortDate(local);
      if (!IsMidnight(local)) text.append(" ").append(locale.LongTime(local));
      return text;
    }
    case PT_BINARY: {
      std::string text = "[Binary - Size: ";
      text.append(std::to_string(value.bytes.size())).append(" bytes]");
      if (value.bytes.size() == 4) {
        // Four bytes are also shown as a number, lowest byte first: 78 56 34 12 gives "[Binary -
        // Size: 4 bytes] (12345678)". The top byte is made unsigned before its shift, since 0x80
        // or more would reach the sign bit of an int.
        const std::uint32_t number = value.bytes[0] | (value.bytes[1] << 8) | (value.bytes[2] << 16) |
                                     (static_cast<std::uint32_t>(value.bytes[3]) << 24);
        text.append(" (").append(UpperHex(number, 8)).append(")");
      }
      return text;
    }
    // The type is shown in hexadecimal without padding: 0x0048 gives "[Unknown type 48]".
    default: {
      std::string text = "[Unknown type ";
      text.append(UpperHex(PropType(value.ulPropTag))).append("]");
      return text;
    }
  }
}

}  // namespace tindrel::contacts
