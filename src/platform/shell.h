// Starting things: programs, documents, folders, addresses. Every start goes
// through this one call, so that tests can record exactly what is started.
#pragma once

#include <string>

namespace tindrel::platform {

enum class TShowState { Normal };

struct TShellCall {
  std::string Verb;        // "" for the default verb, or "open"
  std::string File;        // program, document, folder or address
  std::string Parameters;  // "" for none
  std::string Directory;   // working folder, "" for none
  TShowState Show = TShowState::Normal;

  friend bool operator==(const TShellCall&, const TShellCall&) = default;
};

class IShell {
 public:
  virtual ~IShell() = default;

  // Starts it without an owner window; false when the shell could not
  // (no program for the file, a program that is gone), after the shell has
  // told the user where it does so.
  virtual bool Execute(const TShellCall& call) = 0;
};

}  // namespace tindrel::platform
