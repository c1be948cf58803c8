// Scoped owners for Win32 handles and COM interfaces. Every handle the program
// opens is held by one of these, so no path -- early return or exception --
// closes it by hand or forgets it.
//
//   UniqueWindow w{CreateWindowExW(...)};   // DestroyWindow on scope exit
//   UniqueFile f{CreateFileW(...)};         // invalid is INVALID_HANDLE_VALUE
//   ComPtr<IShellLinkW> link;  CoCreateInstance(..., link.put_void());
#pragma once

#include <windows.h>
#include <shellapi.h>
#include <unknwn.h>

#include <utility>

namespace tindrel::win32 {

// Traits: the handle type, its invalid value and how to release it.
template <typename Traits>
class UniqueHandle {
 public:
  using Handle = typename Traits::Handle;

  UniqueHandle() noexcept = default;
  explicit UniqueHandle(Handle h) noexcept : h_(h) {}
  UniqueHandle(UniqueHandle&& other) noexcept : h_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  Handle get() const noexcept { return h_; }
  explicit operator bool() const noexcept { return h_ != Traits::Invalid(); }

  Handle release() noexcept { return std::exchange(h_, Traits::Invalid()); }
  void reset(Handle h = Traits::Invalid()) noexcept {
    const Handle old = std::exchange(h_, h);
    if (old != Traits::Invalid()) Traits::Close(old);
  }
  // For out-parameters: releases what is held and hands out the slot.
  Handle* put() noexcept {
    reset();
    return &h_;
  }

 private:
  Handle h_ = Traits::Invalid();
};

namespace traits {

template <typename H, auto CloseFn>
struct NullInvalid {
  using Handle = H;
  static constexpr Handle Invalid() noexcept { return nullptr; }
  static void Close(Handle h) noexcept { CloseFn(h); }
};

struct File {
  using Handle = HANDLE;
  static Handle Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void Close(Handle h) noexcept { ::CloseHandle(h); }
};

struct Find {
  using Handle = HANDLE;
  static Handle Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void Close(Handle h) noexcept { ::FindClose(h); }
};

template <typename H>
struct GdiObject {
  using Handle = H;
  static constexpr Handle Invalid() noexcept { return nullptr; }
  static void Close(Handle h) noexcept { ::DeleteObject(h); }
};

inline void CloseRegKey(HKEY key) noexcept { ::RegCloseKey(key); }
inline void CloseKernelHandle(HANDLE h) noexcept { ::CloseHandle(h); }
inline void DestroyWindowHandle(HWND h) noexcept { ::DestroyWindow(h); }
inline void DestroyIconHandle(HICON h) noexcept { ::DestroyIcon(h); }
inline void DestroyMenuHandle(HMENU h) noexcept { ::DestroyMenu(h); }
inline void ReleaseLibrary(HMODULE h) noexcept { ::FreeLibrary(h); }
inline void DeleteDcHandle(HDC h) noexcept { ::DeleteDC(h); }
inline void FreeGlobal(HGLOBAL h) noexcept { ::GlobalFree(h); }

}  // namespace traits

using UniqueWindow = UniqueHandle<traits::NullInvalid<HWND, traits::DestroyWindowHandle>>;
using UniqueIcon = UniqueHandle<traits::NullInvalid<HICON, traits::DestroyIconHandle>>;
using UniqueMenu = UniqueHandle<traits::NullInvalid<HMENU, traits::DestroyMenuHandle>>;
using UniqueRegKey = UniqueHandle<traits::NullInvalid<HKEY, traits::CloseRegKey>>;
using UniqueKernelHandle = UniqueHandle<traits::NullInvalid<HANDLE, traits::CloseKernelHandle>>;
using UniqueModule = UniqueHandle<traits::NullInvalid<HMODULE, traits::ReleaseLibrary>>;
using UniqueMemoryDc = UniqueHandle<traits::NullInvalid<HDC, traits::DeleteDcHandle>>;
using UniqueGlobal = UniqueHandle<traits::NullInvalid<HGLOBAL, traits::FreeGlobal>>;
using UniqueFile = UniqueHandle<traits::File>;
using UniqueFind = UniqueHandle<traits::Find>;
using UniqueFont = UniqueHandle<traits::GdiObject<HFONT>>;
using UniqueBrush = UniqueHandle<traits::GdiObject<HBRUSH>>;
using UniqueBitmap = UniqueHandle<traits::GdiObject<HBITMAP>>;
using UniqueRegion = UniqueHandle<traits::GdiObject<HRGN>>;

// A device context from GetDC, released to its window.
class WindowDc {
 public:
  explicit WindowDc(HWND window) noexcept : window_(window), dc_(::GetDC(window)) {}
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  ~WindowDc() {
    if (dc_) ::ReleaseDC(window_, dc_);
  }
  HDC get() const noexcept { return dc_; }
  explicit operator bool() const noexcept { return dc_ != nullptr; }

 private:
  HWND window_;
  HDC dc_;
};

// BeginPaint for a scope, EndPaint at its end.
class PaintScope {
 public:
  explicit PaintScope(HWND window) noexcept : window_(window), dc_(::BeginPaint(window, &paint_)) {}
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  ~PaintScope() {
    if (dc_) ::EndPaint(window_, &paint_);
  }
  HDC get() const noexcept { return dc_; }
  explicit operator bool() const noexcept { return dc_ != nullptr; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
  HDC dc_;
};

// Selects a GDI object into a DC for a scope and puts the previous one back.
class SelectObjectScope {
 public:
  SelectObjectScope(HDC dc, HGDIOBJ object) noexcept : dc_(dc), previous_(::SelectObject(dc, object)) {}
  SelectObjectScope(const SelectObjectScope&) = delete;
  SelectObjectScope& operator=(const SelectObjectScope&) = delete;
  ~SelectObjectScope() {
    if (previous_ && previous_ != HGDI_ERROR) ::SelectObject(dc_, previous_);
  }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// An owning pointer to a COM interface.
template <typename T>
class ComPtr {
 public:
  ComPtr() noexcept = default;
  ComPtr(const ComPtr& other) noexcept : p_(other.p_) {
    if (p_) p_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~ComPtr() { reset(); }

  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  void reset() noexcept {
    if (T* old = std::exchange(p_, nullptr)) old->Release();
  }
  T** put() noexcept {
    reset();
    return &p_;
  }
  void** put_void() noexcept { return reinterpret_cast<void**>(put()); }

  template <typename U>
  ComPtr<U> As() const {
    ComPtr<U> other;
    if (p_) p_->QueryInterface(__uuidof(U), other.put_void());
    return other;
  }

 private:
  T* p_ = nullptr;
};

// CoInitializeEx for the life of a scope (a thread's apartment).
class ComApartment {
 public:
  explicit ComApartment(DWORD model = COINIT_APARTMENTTHREADED) noexcept
      : ok_(SUCCEEDED(::CoInitializeEx(nullptr, model))) {}
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() {
    if (ok_) ::CoUninitialize();
  }
  bool ok() const noexcept { return ok_; }

 private:
  bool ok_;
};

}  // namespace tindrel::win32
