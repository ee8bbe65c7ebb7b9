// The floor of the start-up benchmark: the least a Win32 program does to show a window of the main window's
// size and to serve F8 (the foreground window into the topmost band and out again). Anything Kestrow.exe
// spends beyond this is its own cost.
// Built a second time with FLOOR_WITH_CONTROLS (and the program's manifest): then it also creates the main
// window's controls with their Chinese captions in Tahoma, which themes them through common controls 6 and
// loads a CJK font. That part of Kestrow's cost is what its looks require, not what its code does.
#include <windows.h>
#ifdef FLOOR_WITH_CONTROLS
#include <commctrl.h>
#endif

namespace {

LRESULT CALLBACK FloorWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_HOTKEY) {
        HWND target = GetForegroundWindow();
        const bool topmost = (GetWindowLongW(target, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
        SetWindowPos(target, topmost ? HWND_NOTOPMOST : HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        return 0;
    }
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(wnd, msg, wParam, lParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = FloorWndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = L"KestrowFloor";
    if (!RegisterClassExW(&wc))
        return 1;
    // The same frame and client size as the main window, so both pay the same for painting and the window
    // manager.
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    const DWORD exStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;
    RECT outer{0, 0, 356, 303};
    AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    HWND wnd = CreateWindowExW(exStyle, wc.lpszClassName, L"Floor", style, CW_USEDEFAULT, CW_USEDEFAULT,
                               outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance,
                               nullptr);
    if (!wnd)
        return 1;
    RegisterHotKey(wnd, 1, MOD_NOREPEAT, VK_F8);
#ifdef FLOOR_WITH_CONTROLS
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    LOGFONTW font{};
    font.lfHeight = -11; // 8 pt at 96 dpi
    lstrcpyW(font.lfFaceName, L"Tahoma");
    const HFONT tahoma = CreateFontIndirectW(&font);
    const struct {
        const wchar_t* Class;
        const wchar_t* Text;
        DWORD Style;
        int X, Y, W, H;
    } controls[] = {
        {L"BUTTON", L"帮助(&H)", BS_PUSHBUTTON, 8, 8, 75, 25},
        {L"STATIC", L"热键：F8", 0, 135, 14, 48, 13},
        {L"BUTTON", L"刷新(&R)", BS_PUSHBUTTON, 192, 8, 75, 25},
        {L"BUTTON", L"置顶(&T)", BS_PUSHBUTTON, 273, 8, 75, 25},
        {L"LISTBOX", L"", LBS_OWNERDRAWVARIABLE | LBS_NOTIFY | WS_VSCROLL | WS_BORDER, 8, 39, 340, 256},
    };
    for (const auto& c : controls) {
        HWND child = CreateWindowExW(0, c.Class, c.Text, WS_CHILD | WS_VISIBLE | c.Style, c.X, c.Y, c.W, c.H,
                                     wnd, nullptr, instance, nullptr);
        SendMessageW(child, WM_SETFONT, WPARAM(tahoma), FALSE);
    }
#endif
    ShowWindow(wnd, show);
    UpdateWindow(wnd);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return int(msg.wParam);
}
