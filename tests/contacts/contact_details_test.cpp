/*
 * Checks the two builders of a contact's one-line details, in which the values are joined by a
 * comma and a space. WabContactDetails reads NAME=value strings and keeps the order they come in,
 * while OutlookContactDetails reads the fields of a struct and puts them in a fixed order. In
 * both, a missing or empty value leaves no stray separator behind.
 */
#include "contacts/contact_details.h"

#include <gtest/gtest.h>

namespace tindrel::contacts {
namespace {

// A string counts when it begins with a known name and its equals sign, and the value is
// everything after that first sign.
TEST(WabContactDetails, TheSevenPrefixesInPropertyOrder) {
  const struct {
    const char* what;
    std::vector<std::string> properties;
    std::string details;
  } cases[] = {
      {"only an address", {"DISPLAY_NAME=Li", "EMAIL_ADDRESS=li@x.cn"}, "li@x.cn"},
      {"address before mobile",
       {"EMAIL_ADDRESS=li@x.cn", "GIVEN_NAME=Li", "MOBILE_TELEPHONE_NUMBER=138"},
       "li@x.cn, 138"},
      {"property order, not prefix order",
       {"HOME_FAX_NUMBER=5", "OTHER_TELEPHONE_NUMBER=7", "EMAIL_ADDRESS=a@b.c", "BUSINESS_FAX_NUMBER=4",
        "HOME_TELEPHONE_NUMBER=3", "BUSINESS_TELEPHONE_NUMBER=2"},
       "5, 7, a@b.c, 4, 3, 2"},
      {"none of them", {"DISPLAY_NAME=Li", "COMPANY_NAME=Acme"}, ""},
      {"an empty value contributes nothing", {"EMAIL_ADDRESS=", "MOBILE_TELEPHONE_NUMBER=138"}, "138"},
      {"an unreadable value contributes nothing", {"EMAIL_ADDRESS=", "HOME_FAX_NUMBER="}, ""},
      {"prefixes are case-sensitive", {"email_address=li@x.cn"}, ""},
      {"a longer name is not the prefix", {"PRIMARY_FAX_NUMBER=9", "CAR_TELEPHONE_NUMBER=8"}, ""},
      {"the value keeps its own equals signs", {"EMAIL_ADDRESS=a=b@c.d"}, "a=b@c.d"},
  };
  for (const auto& c : cases) EXPECT_EQ(WabContactDetails(c.properties), c.details) << c.what;
}

TEST(OutlookContactDetails, AddressFirstThenTheNumbersInTheirOrder) {
  // The name Li is not part of the expected text; the entry carries it apart from the details.
  platform::TOutlookContact all{"Li", "li@x.cn", "mobile", "business", "home", "bfax", "hfax", "primary"};
  EXPECT_EQ(OutlookContactDetails(all), "li@x.cn, mobile, business, home, bfax, hfax, primary");

  platform::TOutlookContact business_only;
  business_only.BusinessTelephoneNumber = "010-1234";
  EXPECT_EQ(OutlookContactDetails(business_only), "010-1234");

  // The fields are set in the reverse of the expected order, so the result shows that the order of
  // assignment plays no part.
  platform::TOutlookContact gaps;
  gaps.HomeFaxNumber = "hfax";
  gaps.MobileTelephoneNumber = "mobile";
  EXPECT_EQ(OutlookContactDetails(gaps), "mobile, hfax");

  EXPECT_EQ(OutlookContactDetails(platform::TOutlookContact{}), "");
}

}  // namespace
}  // namespace tindrel::contacts
