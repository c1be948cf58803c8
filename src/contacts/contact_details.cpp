/*
 * Builds the details text of a contact entry from two sources, address-book NAME=value texts and
 * an Outlook contact. Both go through Append, so the results have the same form: the parts in the
 * order they were appended, or an empty string when there are none.
 */
#include "contacts/contact_details.h"

#include <string_view>

namespace tindrel::contacts {
namespace {

// The "=" ends the name, so at most one prefix fits a text. The names must stay spelled as in
// TagNames (prop_value_text.cpp), or their values drop out of the details.
constexpr std::string_view kWabDetailPrefixes[] = {
    "EMAIL_ADDRESS=",       "MOBILE_TELEPHONE_NUMBER=", "BUSINESS_TELEPHONE_NUMBER=", "HOME_TELEPHONE_NUMBER=",
    "BUSINESS_FAX_NUMBER=", "HOME_FAX_NUMBER=",         "OTHER_TELEPHONE_NUMBER=",
};

// The separator goes in front of a later value, so a skipped empty one leaves no stray ", ".
void Append(std::string& details, std::string_view value) {
  if (value.empty()) return;
  if (!details.empty()) details += ", ";
  details += value;
}

}  // namespace

std::string WabContactDetails(const std::vector<std::string>& properties) {
  std::string details;
  for (const std::string& property : properties) {
    const std::string_view text = property;
    for (const std::string_view prefix : kWabDetailPrefixes) {
      if (text.starts_with(prefix)) {
        Append(details, text.substr(prefix.size()));
        break;
      }
    }
  }
  return details;
}

std::string OutlookContactDetails(const platform::TOutlookContact& contact) {
  std::string details;
  for (const std::string* value :
       {&contact.Email1Address, &contact.MobileTelephoneNumber, &contact.BusinessTelephoneNumber,
        &contact.HomeTelephoneNumber, &contact.BusinessFaxNumber, &contact.HomeFaxNumber,
        &contact.PrimaryTelephoneNumber}) {
    Append(details, *value);
  }
  return details;
}

}  // namespace tindrel::contacts
