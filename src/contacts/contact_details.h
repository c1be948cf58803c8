// The details of a contact entry (its FilePath): the e-mail address and the
// telephone and fax numbers, joined with ", ". The launch takes the text
// before the first "," and writes a mail when it is an address.
#pragma once

#include "platform/outlook.h"

#include <string>
#include <vector>

namespace tindrel::contacts {

// From the NAME=value texts of an address-book contact, in their order: each
// text that begins with one of the seven detail names and "=" and has
// something after it contributes what follows.
std::string WabContactDetails(const std::vector<std::string>& properties);

// From an Outlook contact: the e-mail address first, then the mobile,
// business, home, business fax, home fax and primary numbers, the empty
// ones left out.
std::string OutlookContactDetails(const platform::TOutlookContact& contact);

}  // namespace tindrel::contacts
