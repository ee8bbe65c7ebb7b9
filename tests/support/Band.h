// The band as any other program reads it, for the tests and the benchmarks alike: the style bit, read from
// outside the window's process. Reading it sends the window nothing and never waits.
#pragma once
#include <windows.h>

inline bool InTopmostBand(HWND Wnd) {
    return (::GetWindowLongW(Wnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}
