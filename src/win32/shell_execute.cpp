#include "win32/shell_execute.h"

#include <windows.h>
#include <shellapi.h>

#include "win32/wide.h"

namespace tindrel::win32 {
namespace {

int ShowCommand(platform::TShowState show) {
  switch (show) {
    case platform::TShowState::Normal: return SW_SHOWNORMAL;
  }
  return SW_SHOWNORMAL;
}

// Null for empty text: the shell's "none" (default verb, no parameters,
// no working folder).
const wchar_t* OrNull(const std::wstring& s) { return s.empty() ? nullptr : s.c_str(); }

}  // namespace

bool TShellExecute::Execute(const platform::TShellCall& call) {
  const std::wstring verb = Widen(call.Verb);
  const std::wstring file = Widen(call.File);
  const std::wstring parameters = Widen(call.Parameters);
  const std::wstring directory = Widen(call.Directory);
  // Above 32 is success; the value is no real handle.
  const HINSTANCE result =
      ::ShellExecuteW(nullptr, OrNull(verb), file.c_str(), OrNull(parameters), OrNull(directory), ShowCommand(call.Show));
  return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace tindrel::win32
