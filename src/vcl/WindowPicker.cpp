// Pointing at a window with a window of the program's own over the whole screen.
#include "WindowPicker.h"
#include "DebugTrace.h"
#include "DynCalls.h"

namespace {
const wchar_t PickerClassName[] = L"KestrowPickerWindow";
// A layered window of alpha 0 lets the clicks through to the window below; alpha 1 of 255 takes them and
// shows nothing anyone can see.
constexpr BYTE PickerAlpha = 1;
} // namespace

TWindowPicker::~TWindowPicker() {
    // Whoever set the handler may be going too.
    OnEnd = nullptr;
    End();
}

bool TWindowPicker::Start(const wchar_t* CursorName, UINT TimeoutMs) {
    if (Active())
        return false;
    FCursorName = CursorName;
    FLeftPressed = false;
    RegisterTrampolineClass(PickerClassName, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)), nullptr,
                            nullptr);
    // A tool window stays off the taskbar and Alt+Tab; topmost and shown last, it lies above every window,
    // pinned ones included. It has no title, so the window list never shows it.
    const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    FWindow.reset(::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED, PickerClassName, L"",
                                    WS_POPUP, left, top, ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                                    ::GetSystemMetrics(SM_CYVIRTUALSCREEN), nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), static_cast<TWindowTarget*>(this)));
    if (!FWindow)
        return false;
    const HWND window = FWindow.get();
    ::SetLayeredWindowAttributes(window, 0, PickerAlpha, LWA_ALPHA);
    ::ShowWindow(window, SW_SHOW);
    ::SetForegroundWindow(window);
    // Without the foreground, Esc and Alt+Tab would go to another program and pointing could not be ended
    // from the keyboard.
    if (::GetForegroundWindow() != window) {
        DebugTrace(L"The picker's window did not get the foreground: no pointing");
        End();
        return false;
    }
    ::SetCapture(window);
    ::SetTimer(window, TimeoutTimerId, TimeoutMs, nullptr);
    FTimeoutMs = TimeoutMs;
    ShowPinCursor();
    return true;
}

void TWindowPicker::End() {
    if (!FWindow)
        return;
    {
        // Out of the member first: destroying the window deactivates it and takes its capture, and the
        // messages that say so must find pointing over.
        TUniqueWindow window = std::move(FWindow);
    }
    if (OnEnd)
        OnEnd(this);
}

void TWindowPicker::ShowPinCursor() {
    POINT at{};
    ::GetCursorPos(&at);
    const UINT dpi = dyn::GetDpiForMonitor(::MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST));
    const int size = dpi ? dyn::GetSystemMetricsForDpi(SM_CXCURSOR, dpi) : 0;
    const UINT loadedFor = size ? dpi : 0;
    if (!FCursor || loadedFor != FCursorDpi) {
        // Not shared: the image is drawn afresh for the size, and the picker owns what it loads.
        TUniqueCursor cursor(static_cast<HCURSOR>(::LoadImageW(
            ::GetModuleHandleW(nullptr), FCursorName, IMAGE_CURSOR, size, size, size ? 0 : LR_DEFAULTSIZE)));
        if (!cursor) {
            DebugTrace(L"The pin pointer could not be loaded");
            return;
        }
        // The cursor shown is never destroyed: the new one is shown before the old one goes.
        ::SetCursor(cursor.get());
        FCursor = std::move(cursor);
        FCursorDpi = loadedFor;
        return;
    }
    ::SetCursor(FCursor.get());
}

LRESULT TWindowPicker::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_SETCURSOR:
    case WM_MOUSEMOVE:
        ShowPinCursor();
        return Msg == WM_SETCURSOR ? TRUE : 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        FLeftPressed = true;
        return 0;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP:
        // Presses are the picker's: the release decides, so that no half of a click is left for the window
        // that lies below once the picker's window has gone.
        return 0;
    case WM_LBUTTONUP: {
        // The release of a button held down before pointing began is no click.
        if (!FLeftPressed)
            return 0;
        // Client coordinates are signed: a monitor left of or above the primary one has negative ones.
        POINT point{short(LOWORD(LParam)), short(HIWORD(LParam))};
        ::ClientToScreen(Wnd, &point);
        // Ended first: the window at the point is found with the picker's window gone, and the pick's
        // handler may wait on that window.
        End();
        if (OnPick)
            OnPick(this, point);
        return 0;
    }
    case WM_RBUTTONUP:
        End();
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (WParam == VK_ESCAPE) {
            End();
            return 0;
        }
        break;
    case WM_ACTIVATE:
        // Alt+Tab, another program coming to the front. An activation goes on to the system's handling,
        // which gives the window the keyboard focus, and with it Esc.
        if (LOWORD(WParam) == WA_INACTIVE) {
            End();
            return 0;
        }
        break;
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
    // Alt+F4: the window goes as pointing ends, never behind the picker's back.
    case WM_CLOSE:
        End();
        return 0;
    case WM_TIMER:
        if (WParam == TimeoutTimerId)
            End();
        return 0;
    }
    return ::DefWindowProcW(Wnd, Msg, WParam, LParam);
}
