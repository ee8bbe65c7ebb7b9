// A passing sign on the screen.
#include "SignWindow.h"
#include "DebugTrace.h"

namespace {
constexpr wchar_t SignClassName[] = L"KestrowSign";
constexpr UINT_PTR HideTimerId = 1;
// Nearly opaque: the window under it shows through a little, as a passing sign should.
constexpr BYTE SignAlpha = 235;
} // namespace

// The window is made on the first call and kept, so a later call moves the same sign, has it
// painted again and starts its time afresh. Bounds are screen coordinates: left 100 and right 300
// make it 200 wide.
bool TSignWindow::ShowAt(const RECT& Bounds, UINT ShowMs) {
    if (!FWindow) {
        RegisterTrampolineClass(SignClassName, nullptr, nullptr, nullptr);
        // Layered and transparent, it lets every click through to the window under it.
        FWindow.reset(::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_LAYERED |
                                            WS_EX_TRANSPARENT,
                                        SignClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                        ::GetModuleHandleW(nullptr), static_cast<TWindowTarget*>(this)));
        // FWindow stays null here, so the next call tries to make the window again.
        if (!FWindow) {
            DebugTrace(L"a sign has no window");
            return false;
        }
        ::SetLayeredWindowAttributes(FWindow.get(), 0, SignAlpha, LWA_ALPHA);
    }
    ::KillTimer(FWindow.get(), HideTimerId);
    ::SetWindowPos(FWindow.get(), HWND_TOPMOST, Bounds.left, Bounds.top, Bounds.right - Bounds.left,
                   Bounds.bottom - Bounds.top, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::InvalidateRect(FWindow.get(), nullptr, TRUE);
    ::SetTimer(FWindow.get(), HideTimerId, ShowMs, nullptr);
    return true;
}

// Only hides the window, which the next ShowAt reuses. A system timer repeats until killed, so
// killing it here makes each showing time out once.
void TSignWindow::Hide() {
    if (!FWindow)
        return;
    ::KillTimer(FWindow.get(), HideTimerId);
    ::ShowWindow(FWindow.get(), SW_HIDE);
}

LRESULT TSignWindow::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_TIMER:
        if (WParam == HideTimerId)
            Hide();
        return 0;
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    // Claims the background as erased, which avoids a flicker before painting; OnPaint therefore
    // has to cover the whole client area.
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint also validates the window, even with no OnPaint set; without it WM_PAINT
        // would keep coming.
        if (HDC dc = ::BeginPaint(Wnd, &ps)) {
            RECT client{};
            ::GetClientRect(Wnd, &client);
            if (OnPaint)
                OnPaint(dc, client);
            ::EndPaint(Wnd, &ps);
        }
        return 0;
    }
    }
    return ::DefWindowProcW(Wnd, Msg, WParam, LParam);
}
