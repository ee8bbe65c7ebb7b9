// Windows of this process for the window list to find: titled or not, hidden, owned, with a class icon or one
// of their own, on this thread or on a thread of their own that can be made to stall inside its icon answer.
// Wine hands out icons only for windows of the asking process, so every icon case needs windows like these.
#pragma once
#include "Graphics.h"
#include "Handles.h"
#include <windows.h>
#include <atomic>
#include <functional>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// An icon of one colour with a transparent two-pixel margin, so that its own edge and whatever lies below it
// can be told apart. The colour image has no alpha: the mask decides.
inline TUniqueIcon MakeTestIcon(int Width, int Height, COLORREF Colour) {
    uint32_t* bits = nullptr;
    TUniqueBitmap colour(CreateDib32(Width, Height, &bits));
    const uint32_t rgb =
        uint32_t(GetRValue(Colour)) << 16 | uint32_t(GetGValue(Colour)) << 8 | GetBValue(Colour);
    // Mask rows are word aligned: one bit per pixel, set where the screen shows through.
    const int stride = ((Width + 15) / 16) * 2;
    std::vector<uint8_t> mask(size_t(stride) * size_t(Height), 0);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            bool margin = x < 2 || y < 2 || x >= Width - 2 || y >= Height - 2;
            bits[y * Width + x] = margin ? 0 : rgb;
            if (margin)
                mask[size_t(y * stride + x / 8)] |= uint8_t(0x80 >> (x % 8));
        }
    TUniqueBitmap maskBitmap(::CreateBitmap(Width, Height, 1, 1, mask.data()));
    ICONINFO info{TRUE, 0, 0, maskBitmap.get(), colour.get()};
    return TUniqueIcon(::CreateIconIndirect(&info));
}
inline TUniqueIcon MakeTestIcon(int Size, COLORREF Colour) {
    return MakeTestIcon(Size, Size, Colour);
}

// An icon with no colour image: a double-height mask only.
inline TUniqueIcon MakeMonochromeIcon(int Size) {
    const int stride = ((Size + 15) / 16) * 2;
    std::vector<uint8_t> mask(size_t(stride) * size_t(Size) * 2, 0);
    TUniqueBitmap maskBitmap(::CreateBitmap(Size, Size * 2, 1, 1, mask.data()));
    ICONINFO info{TRUE, 0, 0, maskBitmap.get(), nullptr};
    return TUniqueIcon(::CreateIconIndirect(&info));
}

// A window class of this process with the given class icon (0: none). Each call makes a class of its own, so
// windows of different class icons never share one.
inline std::wstring RegisterTestClass(HICON ClassIcon, WNDPROC Proc = ::DefWindowProcW) {
    static std::atomic<int> next{0};
    std::wstring name = L"KestrowTestWindow" + std::to_wstring(next++);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hIcon = ClassIcon;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = ::GetSysColorBrush(COLOR_WINDOW);
    wc.lpszClassName = name.c_str();
    ::RegisterClassExW(&wc);
    return name;
}

// Waits for the event while handling the messages other threads send to this one: creating, activating and
// destroying a window on another thread sends messages to this thread's windows, and a plain wait would
// deadlock with it.
inline void WaitPumping(HANDLE Event) {
    while (::MsgWaitForMultipleObjects(1, &Event, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

// A top-level window on the calling thread, destroyed with the object.
class TTestWindow {
  public:
    TTestWindow(const std::wstring& ClassName, const std::wstring& Title,
                DWORD Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, HWND Owner = nullptr, HICON OwnIcon = nullptr)
        : FWnd(::CreateWindowExW(0, ClassName.c_str(), Title.c_str(), Style, 40, 40, 200, 80, Owner, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr)) {
        if (OwnIcon)
            ::SendMessageW(FWnd, WM_SETICON, ICON_BIG, LPARAM(OwnIcon));
    }
    ~TTestWindow() {
        if (FWnd)
            ::DestroyWindow(FWnd);
    }
    TTestWindow(const TTestWindow&) = delete;
    TTestWindow& operator=(const TTestWindow&) = delete;
    HWND Handle() const { return FWnd; }

  private:
    HWND FWnd;
};

// A visible, titled window of a class with the given procedure, on a thread of its own that dispatches its
// messages until the object goes. The window's GWLP_USERDATA holds Owner, set before anything else reaches it
// from outside; Setup runs on that thread before the constructor returns.
class TWindowOnThread {
  public:
    TWindowOnThread(const std::wstring& Title, WNDPROC Proc, void* Owner,
                    std::function<void(HWND)> Setup = {}) {
        HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        FThread = std::thread([this, Title, Proc, Owner, Setup, ready] {
            const std::wstring className = RegisterTestClass(nullptr, Proc);
            FWnd = ::CreateWindowExW(0, className.c_str(), Title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                     60, 60, 200, 80, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
            ::SetWindowLongPtrW(FWnd, GWLP_USERDATA, LONG_PTR(Owner));
            if (Setup)
                Setup(FWnd);
            ::SetEvent(ready);
            MSG msg;
            while (::GetMessageW(&msg, nullptr, 0, 0) > 0)
                ::DispatchMessageW(&msg);
            ::DestroyWindow(FWnd);
            ::SetEvent(FDone);
        });
        WaitPumping(ready);
        ::CloseHandle(ready);
    }
    ~TWindowOnThread() {
        ::PostThreadMessageW(::GetWindowThreadProcessId(FWnd, nullptr), WM_QUIT, 0, 0);
        WaitPumping(FDone);
        FThread.join();
        ::CloseHandle(FDone);
    }
    TWindowOnThread(const TWindowOnThread&) = delete;
    TWindowOnThread& operator=(const TWindowOnThread&) = delete;
    HWND Handle() const { return FWnd; }

  private:
    HANDLE FDone = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HWND FWnd = nullptr;
    std::thread FThread;
};

// A visible, titled window of its own thread, with an icon of its own (WM_SETICON) and no class icon, so that
// its icon can only be had by asking it. With Stall set, the thread blocks inside its answer to WM_GETICON
// until the object goes: a window that does not answer, while titles are still read from it. Its thread stays
// blocked after the first request, so a stalled window must meet only one refresh: the next one would wait
// for its title, which GetWindowTextW asks of a window of its own process without a time limit.
class TThreadWindow {
  public:
    TThreadWindow(const std::wstring& Title, HICON OwnIcon, bool Stall)
        : FStall(Stall), FWindow(Title, Proc, this, [OwnIcon](HWND Wnd) {
              ::SendMessageW(Wnd, WM_SETICON, ICON_BIG, LPARAM(OwnIcon));
          }) {}
    // Released first, so that a stalled thread can see its message to quit.
    ~TThreadWindow() { ::SetEvent(FRelease.get()); }
    TThreadWindow(const TThreadWindow&) = delete;
    TThreadWindow& operator=(const TThreadWindow&) = delete;
    HWND Handle() const { return FWindow.Handle(); }

  private:
    static LRESULT CALLBACK Proc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
        auto* self = reinterpret_cast<TThreadWindow*>(::GetWindowLongPtrW(Wnd, GWLP_USERDATA));
        // Only a request from another thread stalls: the window's own caption asks for its icon as it paints.
        if (Msg == WM_GETICON && self && self->FStall && ::InSendMessage())
            ::WaitForSingleObject(self->FRelease.get(), INFINITE);
        return ::DefWindowProcW(Wnd, Msg, WParam, LParam);
    }
    struct TCloseEvent {
        void operator()(HANDLE Event) const { ::CloseHandle(Event); }
    };
    std::unique_ptr<void, TCloseEvent> FRelease{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    bool FStall;
    TWindowOnThread FWindow;
};
