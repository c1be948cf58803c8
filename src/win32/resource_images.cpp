/*
 * Turns resources embedded in a module into icons, a bitmap and a window region. RawResource
 * yields a view of the stored bytes, which LoadIconResource passes through PickIconImage and
 * LoadPngResource decodes into a DIB section. LoadGroupIcon takes another path and leaves both
 * lookup and choice of image to LoadImageW. OpaqueRegion works on the finished bitmap through
 * AlphaAt, so it needs the tightly packed 32-bit rows that LoadPngResource lays out. Failures are
 * thrown, with the resource's name in the text where a lookup or decode fails.
 */
#include "win32/resource_images.h"

#include "win32/error.h"
#include "win32/wide.h"

#include <wincodec.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace tindrel::win32 {
namespace {

std::string ResourceName(const wchar_t* name) {
  // An integer id travels in the pointer's own value and must not be dereferenced, so it is
  // printed as a number: MAKEINTRESOURCEW(101) gives "#101".
  if (!IS_INTRESOURCE(name)) return Narrow(name);
  std::string text = std::to_string(reinterpret_cast<std::uintptr_t>(name));
  text.insert(text.begin(), '#');
  return text;
}

// Assembles little-endian bytes one by one, so `at` needs no alignment: 02 01 gives 0x0102. The
// caller checks that at + 1 lies inside the span.
std::uint16_t ReadU16(std::span<const std::uint8_t> bytes, size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t ReadU32(std::span<const std::uint8_t> bytes, size_t at) {
  // Each byte is widened before its shift; left as a promoted int, a top byte of 0x80 or more
  // would be shifted into the sign bit.
  return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[at + 2]) << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

}  // namespace

// The span points into the loaded module itself. Nothing is copied and nothing has to be freed,
// but it is valid only while the module stays loaded.
std::span<const std::uint8_t> RawResource(HMODULE module, const wchar_t* name) {
  HRSRC found = ::FindResourceW(module, name, MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (!found) ThrowLastError("FindResourceW(" + ResourceName(name) + ")");
  HGLOBAL loaded = ::LoadResource(module, found);
  if (!loaded) ThrowLastError("LoadResource(" + ResourceName(name) + ")");
  const void* data = ::LockResource(loaded);
  const DWORD size = ::SizeofResource(module, found);
  if (!data || size == 0) ThrowLastError("LockResource(" + ResourceName(name) + ")");
  return {static_cast<const std::uint8_t*>(data), size};
}

// .ico layout: a 6-byte header (reserved 0, type 1, count) and per image a
// 16-byte entry: width, height (0 meaning 256), colours, reserved, planes,
// bit count, byte size and file offset of the image.
std::span<const std::uint8_t> PickIconImage(std::span<const std::uint8_t> ico_file, int size) {
  if (ico_file.size() < 6 || ReadU16(ico_file, 0) != 0 || ReadU16(ico_file, 2) != 1) {
    throw std::runtime_error("icon file: not an .ico file");
  }
  const size_t count = ReadU16(ico_file, 4);
  // Covers the whole directory, so the entry reads below need no checks of their own: three images
  // need 6 + 16 * 3 = 54 bytes. A 16-bit count cannot overflow the product.
  if (count == 0 || ico_file.size() < 6 + 16 * count) throw std::runtime_error("icon file: truncated directory");

  // An index of `count` means nothing is chosen yet, so the first entry is taken whatever its
  // width.
  size_t best = count;
  int best_size = 0;
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = 6 + 16 * i;
    const int width = ico_file[entry] == 0 ? 256 : ico_file[entry];
    // For images of 16, 24 and 32 and a size of 20, 16 comes first, 24 replaces it because 16 is
    // too small, and 32 loses to 24. For a size of 40 each larger one wins and 32 remains. The
    // comparisons are strict, so of equal widths the earlier entry stays. Heights and bit counts
    // play no part.
    const bool better = best == count ||
                        (width >= size && (best_size < size || width < best_size)) ||
                        (width < size && best_size < size && width > best_size);
    if (better) {
      best = i;
      best_size = width;
    }
  }
  const size_t entry = 6 + 16 * best;
  const std::uint32_t bytes = ReadU32(ico_file, entry + 8);
  const std::uint32_t offset = ReadU32(ico_file, entry + 12);
  // The offset is tested first so that the subtraction cannot wrap. Comparing offset + bytes
  // instead could overflow 32 bits. In a file of 1000 bytes, offset 900 leaves room for 100, so an
  // image of 200 bytes is refused.
  if (offset > ico_file.size() || bytes > ico_file.size() - offset || bytes == 0) {
    throw std::runtime_error("icon file: image outside the file");
  }
  return ico_file.subspan(offset, bytes);
}

UniqueIcon LoadIconResource(HMODULE module, const wchar_t* name, int size) {
  const std::span<const std::uint8_t> image = PickIconImage(RawResource(module, name), size);
  // The picked image may be larger or smaller than asked for; passing `size` for both sides makes
  // the call stretch it to fit.
  UniqueIcon icon(::CreateIconFromResourceEx(const_cast<PBYTE>(image.data()), static_cast<DWORD>(image.size()), TRUE,
                                             0x00030000, size, size, LR_DEFAULTCOLOR));
  if (!icon) ThrowLastError("CreateIconFromResourceEx(" + ResourceName(name) + ")");
  return icon;
}

UniqueIcon LoadGroupIcon(HMODULE module, const wchar_t* name, int size) {
  // Without LR_SHARED the handle belongs to the caller, so the UniqueIcon may destroy it.
  UniqueIcon icon(static_cast<HICON>(::LoadImageW(module, name, IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
  if (!icon) ThrowLastError("LoadImageW(" + ResourceName(name) + ")");
  return icon;
}

TPremultipliedBitmap LoadPngResource(HMODULE module, const wchar_t* name, int width, int height) {
  const std::span<const std::uint8_t> png = RawResource(module, name);
  // Declared before the COM pointers, so it is destroyed after them: they must be released while
  // COM is still initialised on this thread.
  ComApartment apartment;

  ComPtr<IWICImagingFactory> factory;
  CheckHResult(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                  factory.put_void()),
               "CoCreateInstance(WICImagingFactory)");
  ComPtr<IWICStream> stream;
  CheckHResult(factory->CreateStream(stream.put()), "IWICImagingFactory::CreateStream");
  // The stream reads the resource's bytes in place rather than copying them, so they must outlive
  // the decoding.
  CheckHResult(stream->InitializeFromMemory(const_cast<BYTE*>(png.data()), static_cast<DWORD>(png.size())),
               "IWICStream::InitializeFromMemory");
  ComPtr<IWICBitmapDecoder> decoder;
  CheckHResult(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.put()),
               "IWICImagingFactory::CreateDecoderFromStream(" + ResourceName(name) + ")");
  ComPtr<IWICBitmapFrameDecode> frame;
  CheckHResult(decoder->GetFrame(0, frame.put()), "IWICBitmapDecoder::GetFrame");
  ComPtr<IWICBitmapSource> premultiplied;
  CheckHResult(::WICConvertBitmapSource(GUID_WICPixelFormat32bppPBGRA, frame.get(), premultiplied.put()),
               "WICConvertBitmapSource");

  // Stays the converted picture when the sizes already match, which avoids a needless resampling;
  // otherwise the scaler takes its place. WIC works lazily, so the pixels are produced by
  // CopyPixels below.
  ComPtr<IWICBitmapSource> source = premultiplied;
  UINT source_width = 0;
  UINT source_height = 0;
  CheckHResult(premultiplied->GetSize(&source_width, &source_height), "IWICBitmapSource::GetSize");
  if (static_cast<int>(source_width) != width || static_cast<int>(source_height) != height) {
    ComPtr<IWICBitmapScaler> scaler;
    CheckHResult(factory->CreateBitmapScaler(scaler.put()), "IWICImagingFactory::CreateBitmapScaler");
    CheckHResult(scaler->Initialize(premultiplied.get(), static_cast<UINT>(width), static_cast<UINT>(height),
                                    WICBitmapInterpolationModeFant),
                 "IWICBitmapScaler::Initialize");
    source = scaler.As<IWICBitmapSource>();
    if (!source) throw std::runtime_error("IWICBitmapScaler has no IWICBitmapSource");
  }

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  TPremultipliedBitmap result;
  result.bitmap.reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!result.bitmap || !bits) ThrowLastError("CreateDIBSection");
  // Rows of 4-byte pixels are DWORD-aligned without padding, so a width of 300 gives exactly 1200
  // bytes. AlphaAt computes its offsets on the same assumption.
  const UINT stride = static_cast<UINT>(width) * 4;
  CheckHResult(source->CopyPixels(nullptr, stride, stride * static_cast<UINT>(height), static_cast<BYTE*>(bits)),
               "IWICBitmapSource::CopyPixels");
  ::GdiFlush();
  result.width = width;
  result.height = height;
  result.bits = static_cast<const std::uint8_t*>(bits);
  return result;
}

// Collects each row's runs of alpha 255 as rectangles one pixel high. Alphas 0, 255, 255, 128, 255
// give the runs 1 to 3 and 4 to 5, with the right edge excluded as in any RECT. Partly transparent
// pixels are left out.
UniqueRegion OpaqueRegion(const TPremultipliedBitmap& picture) {
  std::vector<RECT> runs;
  for (int y = 0; y < picture.height; ++y) {
    int x = 0;
    while (x < picture.width) {
      while (x < picture.width && picture.AlphaAt(x, y) != 255) ++x;
      const int start = x;
      while (x < picture.width && picture.AlphaAt(x, y) == 255) ++x;
      // A row that ends in non-opaque pixels leaves start and x both at the width, which is no
      // run.
      if (x > start) runs.push_back(RECT{start, y, x, y + 1});
    }
  }
  // ExtCreateRegion expects the header and the rectangles in one contiguous block: two runs take
  // 32 + 2 * 16 = 64 bytes.
  std::vector<std::uint8_t> buffer(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT));
  RGNDATAHEADER header{};
  header.dwSize = sizeof header;
  header.iType = RDH_RECTANGLES;
  header.nCount = static_cast<DWORD>(runs.size());
  header.nRgnSize = static_cast<DWORD>(runs.size() * sizeof(RECT));
  header.rcBound = RECT{0, 0, picture.width, picture.height};
  std::memcpy(buffer.data(), &header, sizeof header);
  // With no opaque pixel there is nothing to copy, and an empty vector's data() may be null, which
  // memcpy does not allow.
  if (!runs.empty()) std::memcpy(buffer.data() + sizeof header, runs.data(), runs.size() * sizeof(RECT));
  UniqueRegion region(
      ::ExtCreateRegion(nullptr, static_cast<DWORD>(buffer.size()), reinterpret_cast<const RGNDATA*>(buffer.data())));
  if (!region) ThrowLastError("ExtCreateRegion");
  return region;
}

}  // namespace tindrel::win32
