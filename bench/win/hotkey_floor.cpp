// The floor of the hot-key benchmark: the least a program does to pin and unpin the foreground window with
// F8, the hot key and one band change per press. Presses alternate pin and unpin, which is what the benchmark
// asks of it, so not even the window's style is read. The window is there to be found and closed, as
// Kestrow's is. Built as hotkey_floor_marked, it also asks before each request what Kestrow must ask: the
// least a program that keeps Kestrow's rules can do.
#include <windows.h>

namespace {
bool Pinned = false;
#ifdef FLOOR_ASKS_KESTROWS_QUESTIONS
constexpr wchar_t MarkProperty[] = L"KestrowHotKeyFloor.Mark";
#endif

LRESULT CALLBACK FloorWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_HOTKEY: {
        Pinned = !Pinned;
        const HWND target = ::GetForegroundWindow();
#ifdef FLOOR_ASKS_KESTROWS_QUESTIONS
        // What deciding needs and the rules ask for before the request: a pin reads the band and leaves its
        // mark, an unpin asks whose the window is.
        if (Pinned) {
            ::GetWindowLongW(target, GWL_EXSTYLE);
            ::SetPropW(target, MarkProperty, reinterpret_cast<HANDLE>(1));
        } else {
            ::GetWindowThreadProcessId(target, nullptr);
        }
#endif
        ::SetWindowPos(target, Pinned ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
#ifdef FLOOR_ASKS_KESTROWS_QUESTIONS
        if (!Pinned)
            ::RemovePropW(target, MarkProperty);
#endif
        return 0;
    }
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(Wnd, Msg, WParam, LParam);
}
} // namespace

int WINAPI wWinMain(HINSTANCE Instance, HINSTANCE, PWSTR, int Show) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = FloorWndProc;
    wc.hInstance = Instance;
    wc.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = L"KestrowHotKeyFloor";
    if (!::RegisterClassExW(&wc))
        return 1;
    HWND wnd = ::CreateWindowExW(0, wc.lpszClassName, L"Hot-key floor", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                 CW_USEDEFAULT, 200, 100, nullptr, nullptr, Instance, nullptr);
    if (!wnd || !::RegisterHotKey(wnd, 1, 0, VK_F8))
        return 1;
    ::ShowWindow(wnd, Show);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    ::UnregisterHotKey(wnd, 1);
    return int(msg.wParam);
}
