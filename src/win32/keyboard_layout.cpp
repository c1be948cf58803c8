#include "win32/keyboard_layout.h"

#include <windows.h>

#include <array>

#include "win32/wide.h"

namespace tindrel::win32 {

std::string TWin32KeyboardLayout::KeyName(std::uint8_t vk) const {
  const UINT scan_code = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
  if (scan_code == 0) return {};  // no such key on this layout
  std::array<wchar_t, 64> name{};
  const int length = GetKeyNameTextW(static_cast<LONG>(scan_code << 16), name.data(), static_cast<int>(name.size()));
  if (length <= 0) return {};  // a key without a name
  return Narrow(std::wstring_view(name.data(), static_cast<std::size_t>(length)));
}

}  // namespace tindrel::win32
