// Pointing at a window with low-level hooks.
#include "WindowPicker.h"
#include "DebugTrace.h"

namespace {
const wchar_t PickerClassName[] = L"KestrowPickerWindow";
constexpr DWORD NormalArrow = 32512; // OCR_NORMAL, which windows.h hides behind OEMRESOURCE
} // namespace

TWindowPicker::~TWindowPicker() {
    End();
}

bool TWindowPicker::Start(HCURSOR Cursor, UINT TimeoutMs) {
    if (Active() || FPointing)
        return false;
    RegisterTrampolineClass(PickerClassName, nullptr, nullptr, nullptr);
    // Message-only: it takes the hooks' posts and the timer, and no window list or z-order ever sees it.
    FWindow.reset(::CreateWindowExW(0, PickerClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    ::GetModuleHandleW(nullptr), static_cast<TWindowTarget*>(this)));
    if (!FWindow)
        return false;
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    FPointing = this;
    FMouseHook.reset(::SetWindowsHookExW(WH_MOUSE_LL, MouseHook, instance, 0));
    FKeyboardHook.reset(::SetWindowsHookExW(WH_KEYBOARD_LL, KeyboardHook, instance, 0));
    if (!FMouseHook || !FKeyboardHook) {
        DebugTrace(L"No low-level hook for pointing at a window");
        End();
        return false;
    }
    ::SetTimer(FWindow.get(), TimeoutTimerId, TimeoutMs, nullptr);
    // The system takes the copy as its arrow and destroys it when the arrow is set again.
    if (HCURSOR copy = Cursor ? HCURSOR(::CopyIcon(Cursor)) : nullptr) {
        FCursorShown = ::SetSystemCursor(copy, NormalArrow) != FALSE;
        if (!FCursorShown)
            ::DestroyCursor(copy);
    }
    return true;
}

void TWindowPicker::End() {
    FMouseHook.reset();
    FKeyboardHook.reset();
    if (FPointing == this)
        FPointing = nullptr;
    if (FCursorShown) {
        FCursorShown = false;
        // The user's own cursors again, read from their settings; nothing is written.
        ::SystemParametersInfoW(SPI_SETCURSORS, 0, nullptr, 0);
    }
    // The timer goes with the window.
    FWindow.reset();
}

LRESULT CALLBACK TWindowPicker::MouseHook(int Code, WPARAM WParam, LPARAM LParam) {
    // Only posts: a low-level hook that takes long is skipped by the system, and a handler of ours that
    // waits on another window must not run inside it.
    TWindowPicker* picker = FPointing;
    if (Code != HC_ACTION || !picker || !picker->FWindow)
        return ::CallNextHookEx(nullptr, Code, WParam, LParam);
    const auto* info = reinterpret_cast<const MSLLHOOKSTRUCT*>(LParam);
    HWND target = picker->FWindow.get();
    switch (WParam) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        // Swallowed with its release, which decides: the window under the pointer sees neither.
        return 1;
    case WM_LBUTTONUP:
        ::PostMessageW(target, CM_PICKED, WPARAM(info->pt.x), LPARAM(info->pt.y));
        return 1;
    case WM_RBUTTONUP:
        ::PostMessageW(target, CM_CANCELPICK, 0, 0);
        return 1;
    }
    return ::CallNextHookEx(nullptr, Code, WParam, LParam);
}

LRESULT CALLBACK TWindowPicker::KeyboardHook(int Code, WPARAM WParam, LPARAM LParam) {
    TWindowPicker* picker = FPointing;
    const auto* info = reinterpret_cast<const KBDLLHOOKSTRUCT*>(LParam);
    if (Code == HC_ACTION && picker && picker->FWindow && info->vkCode == VK_ESCAPE) {
        if (WParam == WM_KEYDOWN || WParam == WM_SYSKEYDOWN)
            ::PostMessageW(picker->FWindow.get(), CM_CANCELPICK, 0, 0);
        return 1;
    }
    return ::CallNextHookEx(nullptr, Code, WParam, LParam);
}

LRESULT TWindowPicker::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case CM_PICKED: {
        const POINT point{LONG(WParam), LONG(LParam)};
        // Ended first: the pick's handler may wait on the window picked, and pointing is over by then.
        End();
        if (OnPick)
            OnPick(this, point);
        return 0;
    }
    case CM_CANCELPICK:
        End();
        return 0;
    case WM_TIMER:
        if (WParam == TimeoutTimerId)
            End();
        return 0;
    }
    return ::DefWindowProcW(Wnd, Msg, WParam, LParam);
}
