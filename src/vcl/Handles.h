// Move-only owners for the GDI and USER objects this program creates. Borrowed handles (a window's icon, the
// DC of WM_DRAWITEM) are never put in one of these.
#pragma once
#include <windows.h>
#include <memory>
#include <type_traits>

template <class H, auto Destroy> struct THandleDeleter {
    using pointer = H;
    void operator()(H h) const noexcept {
        if (h)
            Destroy(h);
    }
};

template <class H, auto Destroy>
using TUniqueHandle = std::unique_ptr<std::remove_pointer_t<H>, THandleDeleter<H, Destroy>>;

inline void DeleteGdiObject(HGDIOBJ h) noexcept {
    ::DeleteObject(h);
}

using TUniqueIcon = TUniqueHandle<HICON, ::DestroyIcon>;
using TUniqueMenu = TUniqueHandle<HMENU, ::DestroyMenu>;
using TUniqueDC = TUniqueHandle<HDC, ::DeleteDC>;
using TUniqueBitmap = TUniqueHandle<HBITMAP, DeleteGdiObject>;
using TUniqueFont = TUniqueHandle<HFONT, DeleteGdiObject>;
using TUniqueBrush = TUniqueHandle<HBRUSH, DeleteGdiObject>;
using TUniqueWinEventHook = TUniqueHandle<HWINEVENTHOOK, ::UnhookWinEvent>;
using TUniqueWindow = TUniqueHandle<HWND, ::DestroyWindow>;
using TUniqueHook = TUniqueHandle<HHOOK, ::UnhookWindowsHookEx>;
using TUniqueCursor = TUniqueHandle<HCURSOR, ::DestroyCursor>;

// A DC borrowed from a window for the length of a scope.
class TWindowDC {
  public:
    explicit TWindowDC(HWND Wnd) : FWnd(Wnd), FDC(::GetDC(Wnd)) {}
    ~TWindowDC() {
        if (FDC)
            ::ReleaseDC(FWnd, FDC);
    }
    TWindowDC(const TWindowDC&) = delete;
    TWindowDC& operator=(const TWindowDC&) = delete;
    HDC Get() const { return FDC; }

  private:
    HWND FWnd;
    HDC FDC;
};

// Puts back what SelectObject replaced, so a DC leaves a scope as it came in.
class TSelectGuard {
  public:
    TSelectGuard(HDC DC, HGDIOBJ Obj) : FDC(DC), FOld(Obj ? ::SelectObject(DC, Obj) : nullptr) {}
    ~TSelectGuard() {
        if (FOld)
            ::SelectObject(FDC, FOld);
    }
    TSelectGuard(const TSelectGuard&) = delete;
    TSelectGuard& operator=(const TSelectGuard&) = delete;

  private:
    HDC FDC;
    HGDIOBJ FOld;
};
