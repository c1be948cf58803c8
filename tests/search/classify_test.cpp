/*
 * Tests the classifiers for typed text in two ways: tables of hand-picked texts, and random texts
 * on which each matcher must agree with a regular expression for the same form. Further tables
 * cover the command lookup and ChooseEditIcon, which brings the classifiers together and returns
 * one icon. The form matchers expect lower-case text, while IsCommand and ChooseEditIcon accept
 * capitals.
 */
#include "search/classify.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <regex>

namespace tindrel::search {
namespace {

struct ClassifyCase {
  const char* text;
  bool email, url, dir, ip;
};

class ClassifyTest : public ::testing::TestWithParam<ClassifyCase> {};

// All four classifiers run on each text, so a row also shows which forms must not match. An IP
// address sets both url and ip; the other matching rows set a single flag.
TEST_P(ClassifyTest, MatchesThePatterns) {
  const ClassifyCase& c = GetParam();
  EXPECT_EQ(IsEmail(c.text), c.email) << "IsEmail";
  EXPECT_EQ(IsUrl(c.text), c.url) << "IsUrl";
  EXPECT_EQ(IsDir(c.text), c.dir) << "IsDir";
  EXPECT_EQ(IsIp(c.text), c.ip) << "IsIp";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClassifyTest,
    ::testing::Values(
        // text                              email  url    dir    ip
        ClassifyCase{"john.smith@mail.example.cn", true, false, false, false},
        ClassifyCase{"john.Smith@mail.example.cn", false, false, false, false},
        ClassifyCase{"john@example.c", false, false, false, false},
        ClassifyCase{"john+x@example.com", false, false, false, false},
        ClassifyCase{"john..x@example.com", false, false, false, false},
        ClassifyCase{"john@example", false, false, false, false},
        ClassifyCase{"a_b-c@x-y.museum", true, false, false, false},
        ClassifyCase{"a@b@c.com", false, false, false, false},
        ClassifyCase{"a@.com", false, false, false, false},
        ClassifyCase{"192.168.1.1", false, true, false, true},
        ClassifyCase{"999.1.1.1", false, true, false, true},
        ClassifyCase{"1.2.3", false, false, false, false},
        ClassifyCase{"1.2.3.4444", false, false, false, false},
        ClassifyCase{"1.2.3.4.5", false, false, false, false},
        ClassifyCase{"localhost:8080/x", false, true, false, false},
        ClassifyCase{"localhost", false, true, false, false},
        ClassifyCase{"example.com?q=1", false, false, false, false},
        ClassifyCase{"example.com/?q=1", false, true, false, false},
        ClassifyCase{"http://www.example.org/a b", false, true, false, false},
        ClassifyCase{"https://example.com:8080:90/", false, true, false, false},
        ClassifyCase{"example.com:", false, false, false, false},
        ClassifyCase{"example.com:x", false, false, false, false},
        ClassifyCase{"http://", false, false, false, false},
        ClassifyCase{"mailto://example.com", false, false, false, false},
        ClassifyCase{"sftp://10.0.0.1", false, true, false, false},
        ClassifyCase{"Example.com", false, false, false, false},
        ClassifyCase{"example.travel", false, true, false, false},
        ClassifyCase{"example.xyz", false, false, false, false},
        ClassifyCase{"c:\\", false, false, true, false},
        ClassifyCase{"c:\\windows\\system32", false, false, true, false},
        ClassifyCase{"c:", false, false, false, false},
        ClassifyCase{"C:\\", false, false, false, false},
        ClassifyCase{"c:/windows", false, false, false, false},
        ClassifyCase{"", false, false, false, false}));

// The hand-written matchers against the patterns themselves, on texts built
// from the pieces the patterns care about. "." in the patterns matches any
// character, line breaks included.
TEST(ClassifyPatterns, AgreeWithTheRegularExpressions) {
  // Any two letters pass as a country ending, but longer endings must be listed: example.cn
  // matches and example.xyz does not.
  const std::string tld = "([a-z]{2}|aero|arpa|biz|cat|com|coop|edu|gov|info|int|jobs|mil|mobi|museum|name|net|org|pro|travel)";
  const std::regex email("^[a-z0-9_-]+(\\.[a-z0-9_-]+)*@([a-z0-9_-]+\\.)+" + tld + "$");
  const std::regex url("^((file|gopher|news|nntp|telnet|http|ftp|https|ftps|sftp)://)?((([a-z0-9_-]+\\.)+" + tld +
                       ")|([0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3})|localhost)(:[0-9]+)*(/[\\s\\S]*)?$");
  // [\s\S] is used because a plain dot in this regular expression syntax does not match line
  // breaks, and the matchers must accept them after the drive.
  const std::regex dir("^[a-z]:\\\\[\\s\\S]*$");
  const std::regex ip("^[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}$");

  // The dot is listed twice so that it is drawn twice as often, which makes host names and
  // addresses likelier. Pieces such as the capital, the line break and the two-byte character test
  // what the patterns refuse or let through only in a path.
  const std::vector<std::string> pieces = {"a",   "z",    "q",     "0",  "9",       "12",    "123",  "1234", "_",
                                           "-",   ".",    ".",     "@",  ":",       "/",     "\\",   "com",  "travel",
                                           "cn",  "B",    "?",     " ",  "http://", "ftps:", "//",   "localhost",
                                           "\n",  "\xC3\xA9", "c:\\", "1.", ".com", "x"};
  // The fixed seed gives the same texts on each run with the same standard library, so a mismatch
  // can be reproduced.
  std::mt19937 rng(12345);
  for (int i = 0; i < 30000; ++i) {
    std::string text;
    // Zero pieces is allowed, so the empty text is tried as well.
    const int n = std::uniform_int_distribution<int>(0, 9)(rng);
    for (int k = 0; k < n; ++k) text += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)];
    // ASSERT stops at the first text on which the two disagree, and the message shows that text,
    // instead of going on through the remaining rounds.
    ASSERT_EQ(IsEmail(text), std::regex_search(text, email)) << "IsEmail(" << text << ")";
    ASSERT_EQ(IsUrl(text), std::regex_search(text, url)) << "IsUrl(" << text << ")";
    ASSERT_EQ(IsDir(text), std::regex_search(text, dir)) << "IsDir(" << text << ")";
    ASSERT_EQ(IsIp(text), std::regex_search(text, ip)) << "IsIp(" << text << ")";
  }
}

struct CommandCase {
  const char* text;
  bool command;
};

class CommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandTest, LooksUpTheFirstWord) { EXPECT_EQ(IsCommand(GetParam().text), GetParam().command); }

INSTANTIATE_TEST_SUITE_P(Cases, CommandTest,
                         ::testing::Values(CommandCase{"ping 127.0.0.1", true}, CommandCase{"pingx", false},
                                           CommandCase{"ping", true}, CommandCase{"PING -t host", true},
                                           CommandCase{"Services.MSC", true}, CommandCase{"wupdmgr", true},
                                           CommandCase{"at", true}, CommandCase{" ping", false},
                                           CommandCase{"", false}, CommandCase{"notepad.exe", false}));

// The set drops repeats, so its size counts distinct names. The loop then checks that IsCommand
// finds each name just as it is spelled in the table.
TEST(CommandTable, HasEightyOneDistinctLowerCaseNames) {
  std::set<std::string_view> names(kCommandNames.begin(), kCommandNames.end());
  EXPECT_EQ(names.size(), 81u);
  for (const std::string_view name : kCommandNames) EXPECT_TRUE(IsCommand(name)) << name;
}

struct IconCase {
  const char* text;
  TEditIcon icon;
};

class EditIconTest : public ::testing::TestWithParam<IconCase> {};

TEST_P(EditIconTest, ChoosesTheFirstThatApplies) { EXPECT_EQ(ChooseEditIcon(GetParam().text), GetParam().icon); }

// Blank text gives the arrow, and text that no classifier accepts, such as "jsb", falls through to
// Google. "ping example.com" is a command because its first word decides, and the blank keeps the
// whole from being a web address.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditIconTest,
    ::testing::Values(IconCase{"", TEditIcon::Arrow}, IconCase{"  \t", TEditIcon::Arrow},
                      // lower-cased and trimmed before the tests
                      IconCase{"C:\\Windows", TEditIcon::Dir}, IconCase{"  c:\\ ", TEditIcon::Dir},
                      IconCase{"John@Example.com", TEditIcon::Email}, IconCase{"WWW.Example.COM", TEditIcon::Url},
                      IconCase{"192.168.0.1", TEditIcon::Url}, IconCase{"Notepad", TEditIcon::Command},
                      IconCase{"ping example.com", TEditIcon::Command}, IconCase{"jsb", TEditIcon::Google},
                      IconCase{"记事本", TEditIcon::Google}));

}  // namespace
}  // namespace tindrel::search
