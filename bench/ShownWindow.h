// Finding a program's main window from outside, for the benchmarks that start programs and time them.
#pragma once
#include <windows.h>

// The visible, captioned top-level window of the process, or null. Kestrow's tray window is a hidden pop-up;
// its main window, like a floor's, is shown with a caption.
inline HWND ShownWindowOf(DWORD ProcessId) {
    struct TFind {
        DWORD Pid;
        HWND Found;
    } find{ProcessId, nullptr};
    ::EnumWindows(
        [](HWND Wnd, LPARAM Param) -> BOOL {
            auto* f = reinterpret_cast<TFind*>(Param);
            DWORD pid = 0;
            ::GetWindowThreadProcessId(Wnd, &pid);
            if (pid != f->Pid || !::IsWindowVisible(Wnd) ||
                (::GetWindowLongW(Wnd, GWL_STYLE) & WS_CAPTION) != WS_CAPTION)
                return TRUE;
            f->Found = Wnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.Found;
}
