// The program's registrations with Windows, all per user so that no
// administrator rights are needed: the autostart value under the user's Run
// key, the "Tindrel.lnk" shortcut in the user's Send To folder, and the
// verb of Explorer's context menu for every file and every folder under the
// user's classes. The Send To shortcut and the verb start the program with
// the chosen path as its argument, which adds it to the index.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tindrel::win32 {

inline constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const wchar_t* kRunValue = L"Tindrel";
inline constexpr const wchar_t* kFileVerbsKey = L"Software\\Classes\\*\\shell";
inline constexpr const wchar_t* kFolderVerbsKey = L"Software\\Classes\\Folder\\shell";
inline constexpr const wchar_t* kSendToLink = L"Tindrel.lnk";

class TSystemIntegration {
 public:
  // `program` is the program file the registrations start; `verb_name`
  // gives the verb's text in the current language.
  TSystemIntegration(std::filesystem::path program, std::function<std::wstring()> verb_name);

  // The autostart value: the program's path in double quotes.
  void RegAutoStart();
  // Deletes the value; the key stays. A value that is not there is no error.
  void UnregAutoStart();

  // Creates or overwrites the Send To shortcut: target the program, working
  // folder the program's folder with its backslash, description "Tindrel".
  void RegSendTo();
  void UnregSendTo();
  std::filesystem::path SendToLink() const;

  // Removes every verb of the program, then writes the file verb and the
  // folder verb under the current verb name: "<program>" "%1".
  void RegContextMenu();
  // Removes, under both shell keys, every verb whose name holds "Tindrel"
  // in any letter case (both languages' names do).
  void UnregContextMenu();

  // The command line of both verbs.
  std::wstring VerbCommand() const;

 private:
  std::filesystem::path program_;
  std::function<std::wstring()> verb_name_;
};

// The names of the subkeys of a key under HKEY_CURRENT_USER; empty when the
// key does not exist.
std::vector<std::wstring> UserSubKeyNames(const std::wstring& key);

}  // namespace tindrel::win32
