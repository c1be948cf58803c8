/*
 * Writes and reads Unicode text on the clipboard. Both functions hold it open through an
 * OpenedClipboard, whose destructor closes it on normal return and on a throw alike.
 */
#include "win32/clipboard.h"

#include "win32/error.h"
#include "win32/handles.h"

#include <cstring>

namespace tindrel::win32 {
namespace {

// Open while it lives; another program may hold the clipboard for a moment,
// so opening is tried a few times.
class OpenedClipboard {
 public:
  // If all five attempts fail the constructor throws, so the destructor does not run and a
  // clipboard that was never opened is not closed.
  explicit OpenedClipboard(HWND owner) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (::OpenClipboard(owner)) return;
      ::Sleep(10);
    }
    ThrowLastError("OpenClipboard");
  }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
  ~OpenedClipboard() { ::CloseClipboard(); }
};

}  // namespace

void SetClipboardText(HWND owner, std::wstring_view text) {
  // One unit more than the text, for the terminating zero that CF_UNICODETEXT requires.
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  UniqueGlobal memory(::GlobalAlloc(GMEM_MOVEABLE, bytes));
  if (!memory) ThrowLastError("GlobalAlloc");
  void* data = ::GlobalLock(memory.get());
  if (!data) ThrowLastError("GlobalLock");
  std::memcpy(data, text.data(), text.size() * sizeof(wchar_t));
  static_cast<wchar_t*>(data)[text.size()] = L'\0';
  ::GlobalUnlock(memory.get());

  // The memory is filled before this point, so a failed allocation leaves the old content in
  // place.
  OpenedClipboard clipboard(owner);
  if (!::EmptyClipboard()) ThrowLastError("EmptyClipboard");
  if (!::SetClipboardData(CF_UNICODETEXT, memory.get())) ThrowLastError("SetClipboardData");
  // Released only after success; on a throw above, `memory` still owns the block.
  memory.release();  // the clipboard owns it now
}

std::wstring ClipboardText(HWND owner) {
  OpenedClipboard clipboard(owner);
  HANDLE data = ::GetClipboardData(CF_UNICODETEXT);
  if (!data) return {};
  const auto* text = static_cast<const wchar_t*>(::GlobalLock(data));
  if (!text) return {};
  // Copied while locked, because the handle belongs to the clipboard.
  std::wstring copy(text);
  ::GlobalUnlock(data);
  return copy;
}

}  // namespace tindrel::win32
