// In-memory stand-ins for the launcher window's collaborators, recording
// what the window asks of them.
#pragma once

#include "win32/main_window.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace tindrel::win32::testing {

// Makes an entry with FullName equal to FileName; callers that need search spellings or a program
// path overwrite the fields afterwards. Fields not set here keep their defaults.
inline index::TFileData Entry(std::int32_t id, std::string name, index::TFileType type, double hot,
                              std::string hot_key = "") {
  index::TFileData entry;
  entry.FileId = id;
  entry.FileName = name;
  entry.FullName = name;
  entry.FilePath = type == index::ftAuto || type == index::ftManual ? "c:\\files\\" + name : name;
  entry.FileType = type;
  entry.Hot = hot;
  entry.HotKey = std::move(hot_key);
  return entry;
}

// The text of a window or control.
inline std::wstring TextOf(HWND window) {
  // Room for 511 characters and the terminator; longer text is cut. Zeroed first, so a failed call
  // gives an empty string.
  wchar_t text[512]{};
  ::GetWindowTextW(window, text, 512);
  return text;
}

// The rows of a LISTBOX as it shows them.
inline std::vector<std::wstring> ListRows(HWND list) {
  std::vector<std::wstring> rows;
  // A failed call returns LB_ERR, which is -1: the loop then does not run and the result is empty.
  const LRESULT count = ::SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    // LB_GETTEXT is given no buffer size, so a row has to fit in 511 characters.
    wchar_t text[512]{};
    ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    rows.emplace_back(text);
  }
  return rows;
}

inline std::string Lower(std::string text) {
  // The unsigned char parameter matters: bytes of non-ASCII names can be negative as plain char,
  // and tolower is undefined for those.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Searches a vector: every word of the text in the lower-cased name, best
// Hot first, at most 14. "boom" throws, as a failing store would.
class FakeSearch : public IEntrySearch {
 public:
  std::vector<index::TFileData> entries;
  // The texts asked for, in call order.
  std::vector<std::string> searched;

  std::vector<index::TFileData> SearchFile(std::string_view text) override {
    // Recorded before the throw, so a failed search shows up in the list too.
    searched.emplace_back(text);
    if (text == "boom") throw std::runtime_error("the search failed");
    std::vector<index::TFileData> found;
    for (const auto& e : entries) {
      // The text must occur in one piece, spaces included: "studio code" finds "Visual Studio
      // Code.lnk", "visual code" does not. An empty text is found in every name and so returns the
      // top of the whole list.
      if (Lower(e.FullName).find(Lower(std::string(text))) != std::string::npos) found.push_back(e);
    }
    // Stable, so entries with equal Hot keep their order in `entries` and the rows come out the
    // same each time.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.Hot > b.Hot; });
    // Cut after sorting, so that the rows lost are those with the lowest Hot.
    if (found.size() > 14) found.resize(14);
    return found;
  }
  std::optional<std::vector<index::TFileData>> SearchDir(std::string_view dir) override {
    // nullopt stands for a folder that cannot be listed, as opposed to one that is empty. Any
    // other path gets the same two rows, both with FileId 0.
    if (dir.starts_with("z:\\nosuch")) return std::nullopt;
    return std::vector<index::TFileData>{Entry(0, "sub", index::ftManual, 0), Entry(0, "a.txt", index::ftManual, 0)};
  }
  bool IsDir(std::string_view text) override {
    // Wants a lower-case drive letter, a colon and a backslash: "c:\" and "c:\work" pass, "C:\"
    // and "c:" do not. The length is tested first, which keeps the three subscripts in range.
    return text.size() >= 3 && text[0] >= 'a' && text[0] <= 'z' && text[1] == ':' && text[2] == '\\';
  }
  TEditIcon EditIconFor(std::string_view text) override {
    if (text.empty()) return TEditIcon::Arrow;
    if (IsDir(text)) return TEditIcon::Dir;
    if (text.starts_with("http")) return TEditIcon::Url;
    return TEditIcon::Google;
  }
};

// `entries` is the stored data, which the methods read and change; the other vectors only log the
// calls, in order, for a test to check afterwards.
class FakeStore : public IEntryStore {
 public:
  std::vector<index::TFileData> entries;
  std::vector<std::string> deleted_hot_keys;
  // Copies as they were at each call; later changes to the entry do not show here.
  std::vector<index::TFileData> updated;
  std::vector<index::TFileType> deleted_types;
  std::vector<std::int32_t> deleted_ids;

  std::vector<std::string> StoredHotKeys() override {
    // Keys come in the order of `entries`, and a key held by two entries appears twice.
    std::vector<std::string> keys;
    for (const auto& e : entries) {
      if (!e.HotKey.empty()) keys.push_back(e.HotKey);
    }
    return keys;
  }
  // Returns a copy of the first match, so changing it has no effect on the store until it goes
  // through Update.
  std::optional<index::TFileData> GetByHotKey(std::string_view hot_key) override {
    for (const auto& e : entries) {
      if (e.HotKey == hot_key) return e;
    }
    return std::nullopt;
  }
  void DeleteHotKey(std::string_view hot_key) override {
    // Logged even if no entry has the key. The entries themselves stay; each one holding the key
    // just loses it.
    deleted_hot_keys.emplace_back(hot_key);
    for (auto& e : entries) {
      if (e.HotKey == hot_key) e.HotKey.clear();
    }
  }
  void Update(index::TFileData& entry) override {
    updated.push_back(entry);
    for (auto& e : entries) {
      // Matches by FileId and replaces the whole entry. An id that is not stored is logged but
      // adds nothing.
      if (e.FileId == entry.FileId) e = entry;
    }
  }
  void Delete(std::int32_t file_id) override {
    deleted_ids.push_back(file_id);
    std::erase_if(entries, [&](const index::TFileData& e) { return e.FileId == file_id; });
  }
  // Only logs the type: entries of that type remain in `entries`, unlike with Delete.
  void DeleteByType(index::TFileType type) override { deleted_types.push_back(type); }
  void ReleaseMemory() noexcept override {}
};

// Records every start: the entry or the typed text, with the modifiers.
class FakeLauncher : public search::IEntryLauncher {
 public:
  // The defaulted comparison lets a test check a whole start at once, for example against {"calc",
  // true, 0} for typed text.
  struct Start {
    std::string name;  // the entry's FileName, or the typed text
    bool typed = false;
    std::uint8_t shift = 0;
    friend bool operator==(const Start&, const Start&) = default;
  };
  // Whole entries, from Exec alone. `starts` also takes typed text, so the two can differ in
  // length.
  std::vector<index::TFileData> started;
  std::vector<Start> starts;
  // What all three start methods return; set it beforehand to see how the window handles another
  // outcome.
  search::TExecResult result = search::TExecResult::Visited;
  search::TExecResult Exec(index::TFileData& entry, std::uint8_t shift) override {
    started.push_back(entry);
    starts.push_back({entry.FileName, false, shift});
    return result;
  }
  search::TExecResult ExecText(std::string_view text, std::uint8_t shift) override {
    starts.push_back({std::string(text), true, shift});
    return result;
  }
  const search::TBrowserList& Browsers() override { return browsers; }
  search::TExecResult ExecInBrowser(index::TFileData& entry, std::size_t browser) override {
    // Goes to its own log, not to `starts`. It is written before the row is looked up, so it is
    // there even when at() throws for an index past the end.
    in_browser.emplace_back(entry.FileName, browser);
    // Changes the caller's entry, which Exec leaves alone.
    entry.FileParam = browsers.Rows().at(browser).first;
    return result;
  }
  search::TBrowserList browsers;
  std::vector<std::pair<std::string, std::size_t>> in_browser;
};

// Folders and files by their lower-case paths; paths compare without case.
class FakeFileSystem : public platform::IFileSystem {
 public:
  // Only the path asked for is lower-cased, so what a test puts in must be lower case already;
  // "C:\Work" stored as such would not be found.
  std::set<std::string, std::less<>> folders;
  std::set<std::string, std::less<>> files;
  bool FileExists(std::string_view path) const override { return files.contains(Lower(std::string(path))); }
  bool DirectoryExists(std::string_view path) const override {
    // A trailing backslash is dropped, but not from a drive root: "C:\Work\" is looked up as
    // "c:\work", while "C:\" has just 3 characters and stays "c:\".
    if (path.ends_with('\\') && path.size() > 3) path.remove_suffix(1);
    return folders.contains(Lower(std::string(path)));
  }
  std::vector<platform::TDirEntry> FindFiles(std::string_view) const override { return {}; }
};

// Keeps the settings in plain members that a test can set and read directly. The configuration
// window's values leave through ConfigInput and come back through ApplyConfig.
class FakeSettings : public IWindowSettings {
 public:
  std::map<TSettingFlag, bool> flags;
  std::string search_engine = "Google";
  std::int32_t language_id = 1033;
  // 0x4000 is the bit FakeShortCutToText shows as Ctrl; the low byte holds the key.
  std::uint16_t hot_key = 0x4000 | 0xC0;
  int saves = 0;

  bool Flag(TSettingFlag flag) const override {
    // A flag that was never set reads as false. find is used because operator[] would insert and
    // cannot be called in a const method.
    const auto found = flags.find(flag);
    return found != flags.end() && found->second;
  }
  void SetFlag(TSettingFlag flag, bool value) override { flags[flag] = value; }
  std::string SearchEngine() const override { return search_engine; }
  void SetSearchEngine(std::string_view engine) override { search_engine = engine; }
  std::int32_t LanguageId() const override { return language_id; }
  void SetLanguageId(std::int32_t id) override { language_id = id; }
  std::uint16_t HotKey() const override { return hot_key; }
  // Nothing is written; the count shows how often a save was asked for.
  void SaveConfig() override { ++saves; }
  settings::TConfigInput ConfigInput() const override {
    // Filled by position: the order must follow the members of TConfigInput, and two swapped flags
    // would still compile.
    return settings::TConfigInput{include_ext,
                                  include_dir,
                                  hot_key,
                                  Flag(TSettingFlag::AutoIndexWindowsAddressBook),
                                  Flag(TSettingFlag::AutoIndexOutlookContacts),
                                  Flag(TSettingFlag::AutoIndexAllPrograms),
                                  Flag(TSettingFlag::AutoIndexDesktop),
                                  Flag(TSettingFlag::AutoIndexAdministrativeTools),
                                  Flag(TSettingFlag::AutoIndexFavorites)};
  }
  // The core's rules on a copy of these values.
  settings::TConfigPlan ApplyConfig(const settings::TConfigInput& input) override {
    // Starts from the present values, lets the real rules work on the copy, then takes the result
    // back, so tests exercise the same rules as the program. Fields not assigned below keep their
    // TSettings defaults.
    settings::TSettings values;
    const settings::TConfigInput now = ConfigInput();
    values.IncludeExt = now.IncludeExt;
    values.IncludeDir = now.IncludeDir;
    values.HotKey = now.HotKey;
    values.AutoIndexWindowsAddressBook = now.AutoIndexWindowsAddressBook;
    values.AutoIndexOutlookContacts = now.AutoIndexOutlookContacts;
    values.AutoIndexAllPrograms = now.AutoIndexAllPrograms;
    values.AutoIndexDesktop = now.AutoIndexDesktop;
    values.AutoIndexAdministrativeTools = now.AutoIndexAdministrativeTools;
    values.AutoIndexFavorites = now.AutoIndexFavorites;
    // Goes in for the rules to see but is not taken back; `cached` changes only by SetCached or
    // directly.
    values.Cached = cached;
    // The qualifier is needed: inside this class the bare name means the member itself.
    const settings::TConfigPlan plan = settings::ApplyConfig(values, input);
    // Read from `values`, not from `input`, so whatever the rules made of the input is what gets
    // kept. A new setting needs a line here, one above the call and one in ConfigInput.
    include_ext = values.IncludeExt;
    include_dir = values.IncludeDir;
    hot_key = values.HotKey;
    flags[TSettingFlag::AutoIndexWindowsAddressBook] = values.AutoIndexWindowsAddressBook;
    flags[TSettingFlag::AutoIndexOutlookContacts] = values.AutoIndexOutlookContacts;
    flags[TSettingFlag::AutoIndexAllPrograms] = values.AutoIndexAllPrograms;
    flags[TSettingFlag::AutoIndexDesktop] = values.AutoIndexDesktop;
    flags[TSettingFlag::AutoIndexAdministrativeTools] = values.AutoIndexAdministrativeTools;
    flags[TSettingFlag::AutoIndexFavorites] = values.AutoIndexFavorites;
    return plan;
  }
  bool Cached() const override { return cached; }
  void SetCached(bool value) override { cached = value; }
  std::string HelpHost() const override { return help_host; }

  std::string include_ext = ".txt";
  std::string include_dir = "d:\\";
  bool cached = true;
  std::string help_host;
};

// One of each collaborator the window always has, and the window's
// services on them.
struct FakeParts {
  FakeSearch search;
  FakeStore store;
  FakeLauncher launcher;
  FakeSettings settings;
  FakeFileSystem files;

  // The result refers to the members of this object, which must therefore stay alive and in place
  // as long as the window. Callbacks such as GetString are left for the caller to fill in.
  TFormMainServices Services() { return TFormMainServices{search, store, launcher, settings, files}; }
};

// What a reported exception says; one that is no std::exception goes on.
inline std::string WhatOf(std::exception_ptr error) {
  // An exception_ptr cannot be looked into directly, so it is thrown again and caught by type. It
  // must not be null.
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  }
}

// "Ctrl+Alt+<letter>" and "Ctrl+<letter>" only: enough for the tests.
inline std::uint16_t FakeTextToShortCut(std::string_view text) {
  // The prefixes are taken off in this order, each setting its bit: "Ctrl+Alt+N" gives 0x4000 |
  // 0x8000 | 0x4E, which is 0xC04E.
  std::uint16_t modifiers = 0;
  if (text.starts_with("Ctrl+")) {
    modifiers |= 0x4000;
    text.remove_prefix(5);
  }
  if (text.starts_with("Alt+")) {
    modifiers |= 0x8000;
    text.remove_prefix(4);
  }
  // Exactly one character may remain, else the result is 0: "Ctrl+F5" leaves "F5" and fails. The
  // character is used as it is, so "n" and "N" give different values.
  return text.size() == 1 ? static_cast<std::uint16_t>(modifiers | static_cast<unsigned char>(text[0])) : 0;
}

// The reverse of FakeTextToShortCut: 0xC04E gives "Ctrl+Alt+N". Ctrl has to be written before Alt,
// since the other order would not read back.
inline std::string FakeShortCutToText(std::uint16_t shortcut) {
  std::string text;
  if (shortcut & 0x4000) text += "Ctrl+";
  if (shortcut & 0x8000) text += "Alt+";
  text += static_cast<char>(shortcut & 0xFF);
  return text;
}

}  // namespace tindrel::win32::testing
