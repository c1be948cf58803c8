/*
 * Runs the address book against an in-memory library, registry and locale, so no real contacts
 * file is read. A test first has the book take its file name from the registry, then loads that
 * file, and then asks for one name at a time and reads the resulting list of properties. The
 * fixture's constructor puts the path in the registry, while the book stored under that path
 * exists once a test calls Book().
 */
#include "contacts/win_address_book.h"

#include "contacts/fakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tindrel::contacts {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::Contact;
using testing::DistList;
using testing::Text;

class WinAddressBookTest : public ::testing::Test {
 protected:
  WinAddressBookTest() {
    registry.defaults[testing::FakeRegistryReader::Key(platform::RegistryRoot::CurrentUser, kWabFileNameKey)] =
        "C:\\Users\\li\\li.wab";
  }
  // Indexing creates the entry when it is absent, so calling this is what makes the book exist for
  // the library.
  std::vector<testing::FakeWabObject>& Book() { return library.books["C:\\Users\\li\\li.wab"]; }

  testing::FakeAddressBookLibrary library;
  testing::FakeRegistryReader registry;
  testing::FakeLocale locale;
  // Declared last because members are built in order, and this one is constructed from the three
  // fakes above it.
  TWinAddressBook book{library, registry, locale};
};

TEST_F(WinAddressBookTest, TheFileIsTheOneTheUsersKeyNamesOrNone) {
  book.setToDefaultAddressBook();
  EXPECT_EQ(book.fileName(), "C:\\Users\\li\\li.wab");
  // With the key gone, a second call has to clear the name set by the first one, not keep it.
  registry.defaults.clear();
  book.setToDefaultAddressBook();
  EXPECT_EQ(book.fileName(), "");
}

TEST_F(WinAddressBookTest, ContactsAreListedInBookOrderWithoutDistributionLists) {
  Book() = {Contact("Zhang San", {Text(0x3003, "zs@x.cn")}), DistList("Team"), Contact("李四"),
            DistList("Family")};
  book.setToDefaultAddressBook();
  book.loadFile();
  EXPECT_THAT(book.contacts(), ElementsAre("Zhang San", "李四"));

  // Each name gives its own contact's properties.
  book.getPropertiesOf("Zhang San");
  EXPECT_THAT(book.properties(), ElementsAre("DISPLAY_NAME=Zhang San", "EMAIL_ADDRESS=zs@x.cn"));
  book.getPropertiesOf("李四");
  EXPECT_THAT(book.properties(), ElementsAre("DISPLAY_NAME=李四"));
  // A distribution list is no contact.
  book.getPropertiesOf("Team");
  EXPECT_THAT(book.properties(), IsEmpty());
}

TEST_F(WinAddressBookTest, NamesDifferingInCaseGiveTheFirstContactsProperties) {
  Book() = {Contact("bob", {Text(0x3003, "first@x.cn")}), Contact("BOB", {Text(0x3003, "second@x.cn")}),
            Contact("Élodie", {Text(0x3003, "e@x.fr")})};
  book.setToDefaultAddressBook();
  book.loadFile();
  for (const char* name : {"bob", "BOB", "Bob"}) {
    book.getPropertiesOf(name);
    EXPECT_THAT(book.properties(), ElementsAre("DISPLAY_NAME=bob", "EMAIL_ADDRESS=first@x.cn")) << name;
  }
  // Letter case beyond ASCII is ignored too.
  book.getPropertiesOf("éLODIE");
  EXPECT_THAT(book.properties(), ElementsAre("DISPLAY_NAME=Élodie", "EMAIL_ADDRESS=e@x.fr"));
}

TEST_F(WinAddressBookTest, PropertiesOfEveryTypeAsNameEqualsValue) {
  // The upper half of a tag given to Number is the property and the lower half its type:
  // 0x3A1C000A prints under the same name as Text(0x3A1C) but with an empty value, and 0x800A0048
  // ends in the unhandled type 48, printed in hex.
  Book() = {Contact("Li", {Text(0x3A1C, "13800138000"), testing::Number(0x3A1C000A, 0x8004010F),
                           testing::Number(0x8001000B, 1), testing::Number(0x800A0048, 0)})};
  book.setToDefaultAddressBook();
  book.loadFile();
  book.getPropertiesOf("Li");
  EXPECT_THAT(book.properties(), ElementsAre("DISPLAY_NAME=Li", "MOBILE_TELEPHONE_NUMBER=13800138000",
                                             "MOBILE_TELEPHONE_NUMBER=", "[8001]=1", "[800A]=[Unknown type 48]"));
}

TEST_F(WinAddressBookTest, AnUnknownNameLeavesThePropertiesEmpty) {
  Book() = {Contact("Li", {Text(0x3003, "li@x.cn")})};
  book.setToDefaultAddressBook();
  book.loadFile();
  // Fills the list first, so that the unknown name has something to clear.
  book.getPropertiesOf("Li");
  book.getPropertiesOf("Wang");
  EXPECT_THAT(book.properties(), IsEmpty());
}

TEST_F(WinAddressBookTest, OpeningFailsWithoutTheLibraryOrTheFile) {
  book.setToDefaultAddressBook();
  EXPECT_THROW(book.loadFile(), std::runtime_error);  // no such book
  // Now the book exists, which leaves the unloaded library as the one cause of failure.
  Book() = {Contact("Li")};
  library.loaded = false;
  EXPECT_FALSE(book.connect());
  EXPECT_THROW(book.loadFile(), std::runtime_error);
  EXPECT_THAT(book.contacts(), IsEmpty());
}

}  // namespace
}  // namespace tindrel::contacts
