/*
 * Checks how GetBrowsers collects browsers from the machine and the user part of a fake registry.
 * Each test fills the registry through AddBrowser, or leaves it empty, and then reads the list
 * back through Rows and Find.
 */
#include "search/browsers.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace tindrel::search {
namespace {

using platform::RegistryRoot;

class BrowsersTest : public ::testing::Test {
 protected:
  // Registers the subkey, then stores the name as its default value and the command below
  // shell\open\command. A nullopt leaves that value out altogether, which the fake reports
  // differently from an empty string.
  void AddBrowser(RegistryRoot root, const std::string& subkey, std::optional<std::string> name,
                  std::optional<std::string> command) {
    const std::string key = std::string(kStartMenuInternetKey) + "\\" + subkey;
    registry.subkeys[{root, std::string(kStartMenuInternetKey)}].push_back(subkey);
    if (name) registry.values[{root, key}] = *name;
    if (command) registry.values[{root, key + "\\shell\\open\\command"}] = *command;
  }
  testing::FakeRegistry registry;
};

TEST_F(BrowsersTest, ReadsMachineThenUserWithoutDuplicates) {
  AddBrowser(RegistryRoot::LocalMachine, "IEXPLORE.EXE", "Internet Explorer", "iexplore.exe");
  // This entry and the next three lack a name or a command, absent or empty, and must not reach
  // the list.
  AddBrowser(RegistryRoot::LocalMachine, "NoCommand", "Half Installed", std::nullopt);
  AddBrowser(RegistryRoot::LocalMachine, "NoName", std::nullopt, "x.exe");
  AddBrowser(RegistryRoot::LocalMachine, "EmptyName", "", "y.exe");
  AddBrowser(RegistryRoot::LocalMachine, "EmptyCommand", "Empty", "");
  AddBrowser(RegistryRoot::CurrentUser, "Firefox-1", "Mozilla Firefox", "\"c:\\u\\firefox.exe\"");
  // Differs from the first name only in case, so the machine's entry wins and other.exe is
  // dropped.
  AddBrowser(RegistryRoot::CurrentUser, "IE-again", "internet explorer", "other.exe");

  const TBrowserList list = GetBrowsers(registry);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Internet Explorer", "iexplore.exe"}, {"Mozilla Firefox", "\"c:\\u\\firefox.exe\""}};
  EXPECT_EQ(list.Rows(), expected);
  EXPECT_EQ(list.Find("INTERNET explorer"), std::optional<std::string_view>("iexplore.exe"));
  EXPECT_EQ(list.Find("Opera"), std::nullopt);
}

TEST_F(BrowsersTest, NoKeyGivesAnEmptyList) { EXPECT_TRUE(GetBrowsers(registry).Rows().empty()); }

}  // namespace
}  // namespace tindrel::search
