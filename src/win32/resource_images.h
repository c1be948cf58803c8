// Pictures the program carries as raw resources: the kind icons (whole .ico
// files holding 16, 24 and 32 pixel images) and the background "Bg" (a PNG
// with alpha), made ready for a given DPI.
#pragma once

#include "win32/handles.h"

#include <windows.h>

#include <cstdint>
#include <span>
#include <vector>

namespace tindrel::win32 {

// The bytes of an RCDATA resource of `module`; Win32Error when it is missing.
std::span<const std::uint8_t> RawResource(HMODULE module, const wchar_t* name);

// The image of an .ico file that best serves `size` pixels: the smallest one
// at least that large, else the largest. Returns the bytes of that image
// (a BMP header or PNG data, as CreateIconFromResourceEx takes them).
// Throws std::runtime_error for a malformed file.
std::span<const std::uint8_t> PickIconImage(std::span<const std::uint8_t> ico_file, int size);

// An icon of `size` x `size` pixels from an .ico file resource.
UniqueIcon LoadIconResource(HMODULE module, const wchar_t* name, int size);

// The program's own icon (an ICON group resource) at `size` pixels.
UniqueIcon LoadGroupIcon(HMODULE module, const wchar_t* name, int size);

// A picture as premultiplied 32-bit BGRA rows, top-down, in a DIB section.
struct TPremultipliedBitmap {
  UniqueBitmap bitmap;
  int width = 0;
  int height = 0;
  const std::uint8_t* bits = nullptr;  // owned by `bitmap`; width * 4 bytes per row

  std::uint8_t AlphaAt(int x, int y) const noexcept { return bits[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
};

// Decodes a PNG resource with WIC and scales it to width x height (Fant
// filter, on premultiplied pixels so that edges stay clean).
TPremultipliedBitmap LoadPngResource(HMODULE module, const wchar_t* name, int width, int height);

// The region of the picture's fully opaque pixels.
UniqueRegion OpaqueRegion(const TPremultipliedBitmap& picture);

}  // namespace tindrel::win32
