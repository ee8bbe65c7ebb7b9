// Move-only owners for the kernel, GDI and USER objects this program creates, and the joint owner of what a
// worker thread shares. Borrowed handles (a window's icon, the DC of WM_DRAWITEM) are never put in one of
// these.
#pragma once
#include <windows.h>
#include <memory>
#include <type_traits>
#include <utility>

template <class H, auto Destroy> struct THandleDeleter {
    using pointer = H;
    void operator()(H h) const noexcept {
        if (h)
            Destroy(h);
    }
};

template <class H, auto Destroy>
using TUniqueHandle = std::unique_ptr<std::remove_pointer_t<H>, THandleDeleter<H, Destroy>>;

inline void CloseKernelHandle(HANDLE h) noexcept {
    ::CloseHandle(h);
}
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
// An event or a thread; never a pseudo-handle (GetCurrentProcess) nor INVALID_HANDLE_VALUE.
using TUniqueKernelHandle = TUniqueHandle<HANDLE, CloseKernelHandle>;

// One object owned jointly by the threads that share it: each holds a TJointOwner, and whichever lets go last
// frees it. The count is the system's interlocked one, so it holds across threads whatever the C++ library
// was built for.
template <class T> class TJointOwner {
  public:
    TJointOwner() = default;
    // A new object, with this the one owner.
    static TJointOwner Make() {
        TJointOwner owner;
        owner.FBlock = new TBlock;
        return owner;
    }
    // Another owner of the same object.
    TJointOwner Share() const noexcept {
        TJointOwner owner;
        owner.FBlock = FBlock;
        if (FBlock)
            ::InterlockedIncrement(&FBlock->Owners);
        return owner;
    }
    TJointOwner(TJointOwner&& Other) noexcept : FBlock(std::exchange(Other.FBlock, nullptr)) {}
    TJointOwner& operator=(TJointOwner&& Other) noexcept {
        if (this != &Other) {
            Release();
            FBlock = std::exchange(Other.FBlock, nullptr);
        }
        return *this;
    }
    TJointOwner(const TJointOwner&) = delete;
    TJointOwner& operator=(const TJointOwner&) = delete;
    ~TJointOwner() { Release(); }

    explicit operator bool() const noexcept { return FBlock != nullptr; }
    T* operator->() const noexcept { return &FBlock->Value; }
    T& operator*() const noexcept { return FBlock->Value; }

  private:
    struct TBlock {
        LONG Owners = 1;
        T Value;
    };
    void Release() noexcept {
        if (FBlock && ::InterlockedDecrement(&FBlock->Owners) == 0)
            delete FBlock;
        FBlock = nullptr;
    }
    TBlock* FBlock = nullptr;
};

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
