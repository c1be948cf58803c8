/*
 * Finds what Online Help should open. A configured host only has an address built for it, with no
 * check that it answers; without one the page is copied out of the module's resources into a file,
 * anew on each call.
 */
#include "win32/user_guide.h"

#include "win32/error.h"
#include "win32/handles.h"
#include "win32/resource_images.h"
#include "win32/wide.h"

namespace tindrel::win32 {

std::filesystem::path WriteUserGuide(HMODULE module, const std::filesystem::path& folder) {
  const std::span<const std::uint8_t> page = RawResource(module, kUserGuideResource);
  const std::filesystem::path path = folder / L"Tindrel User Guide.html";
  // CREATE_ALWAYS replaces the copy of an earlier call, and share mode 0 keeps others from opening
  // the page while it is half written.
  UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) ThrowLastError("CreateFileW(" + Narrow(path.wstring()) + ")");
  DWORD written = 0;
  if (!::WriteFile(file.get(), page.data(), static_cast<DWORD>(page.size()), &written, nullptr) ||
      written != page.size()) {
    ThrowLastError("WriteFile(" + Narrow(path.wstring()) + ")");
  }
  return path;
}

std::wstring UserGuideAddress(HMODULE module, const std::string& help_host) {
  if (!help_host.empty()) {
    const std::wstring host = Widen(help_host);
    const bool has_scheme = host.find(L"://") != std::wstring::npos;
    return (has_scheme ? host : L"http://" + host) + L"/Tindrel/UserGuide.html";
  }
  wchar_t temp[MAX_PATH + 1]{};
  if (::GetTempPathW(MAX_PATH + 1, temp) == 0) ThrowLastError("GetTempPathW");
  return WriteUserGuide(module, temp).wstring();
}

}  // namespace tindrel::win32
