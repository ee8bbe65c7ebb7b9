// The window-manager operations the window catalogue uses, with the arguments it passes, in one place.
// Window handles travel as 32-bit values; Windows guarantees that a handle's upper half is the sign extension
// of its lower half, so a 64-bit HWND is rebuilt by sign extension.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>

using TWindowHandle = uint32_t;

inline TWindowHandle HandleFromWnd(HWND Wnd) {
    return TWindowHandle(reinterpret_cast<uintptr_t>(Wnd));
}
inline HWND WndFromHandle(TWindowHandle Handle) {
    return reinterpret_cast<HWND>(intptr_t(int32_t(Handle)));
}
// The registry's form of a handle: zero-extended into a signed 64-bit value.
inline int64_t HandleToInt64(TWindowHandle Handle) {
    return int64_t(uint64_t(Handle));
}

namespace wm {
// Topmost band (HWND_TOPMOST) or back to the normal band (HWND_NOTOPMOST), position and size kept; no
// SWP_NOACTIVATE, so the window manager may also activate the window.
inline bool SetTopmostBand(TWindowHandle Window, bool Topmost) {
    return ::SetWindowPos(WndFromHandle(Window), Topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                          SWP_NOMOVE | SWP_NOSIZE) != FALSE;
}
inline bool IsWindowAlive(TWindowHandle Window) {
    return ::IsWindow(WndFromHandle(Window)) != FALSE;
}
inline void Show(TWindowHandle Window, int Command) {
    ::ShowWindow(WndFromHandle(Window), Command);
}
inline void BringToTop(TWindowHandle Window) {
    ::BringWindowToTop(WndFromHandle(Window));
}
inline void SetForeground(TWindowHandle Window) {
    ::SetForegroundWindow(WndFromHandle(Window));
}
inline void SetActive(TWindowHandle Window) {
    ::SetActiveWindow(WndFromHandle(Window));
}
// Queues the close request for the window's own thread and returns at once.
inline void RequestClose(TWindowHandle Window) {
    ::PostMessageW(WndFromHandle(Window), WM_CLOSE, 0, 0);
}
inline TWindowHandle ForegroundWindow() {
    return HandleFromWnd(::GetForegroundWindow());
}
} // namespace wm
