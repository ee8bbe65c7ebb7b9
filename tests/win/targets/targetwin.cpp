// A separate process that owns plain top-level windows for the tests to pin, show and close.
// Each argument makes one window: its title, optionally after one of the prefixes "min:", "max:" (shown
// minimised or maximised), "stubborn:" (ignores WM_CLOSE), "topmost:" (made topmost by this program
// itself), "layered:" (see-through of its own, alpha 200) or "perpixel:" (layered with no attributes, as a
// window that paints its own per-pixel transparency) or "child:" (its client area filled by a child
// control). The program ends when its last window is gone.
#include <windows.h>
#include <shellapi.h>
#include <string>

namespace {
const wchar_t TargetClass[] = L"KestrowTarget";
int LiveWindows = 0;
const LONG_PTR StubbornFlag = 1;

LRESULT CALLBACK TargetProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_CLOSE:
        if (::GetWindowLongPtrW(Wnd, GWLP_USERDATA) == StubbornFlag)
            return 0; // as a program that asks the user and is told to stay open
        break;
    case WM_DESTROY:
        if (--LiveWindows == 0)
            ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(Wnd, Msg, WParam, LParam);
}

bool TakePrefix(std::wstring& Text, const wchar_t* Prefix) {
    std::wstring p = Prefix;
    if (Text.rfind(p, 0) != 0)
        return false;
    Text.erase(0, p.size());
    return true;
}
} // namespace

int WINAPI wWinMain(HINSTANCE Instance, HINSTANCE, PWSTR, int) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = TargetProc;
    wc.hInstance = Instance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = TargetClass;
    ::RegisterClassExW(&wc);

    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    for (int i = 1; i < argc; ++i) {
        std::wstring title = argv[i];
        int show = SW_SHOWNORMAL;
        bool stubborn = false, topmost = false, layered = false, perPixel = false, child = false;
        if (TakePrefix(title, L"min:"))
            show = SW_SHOWMINIMIZED;
        else if (TakePrefix(title, L"max:"))
            show = SW_SHOWMAXIMIZED;
        else if (TakePrefix(title, L"stubborn:"))
            stubborn = true;
        else if (TakePrefix(title, L"topmost:"))
            topmost = true;
        else if (TakePrefix(title, L"layered:"))
            layered = true;
        else if (TakePrefix(title, L"perpixel:"))
            perPixel = true;
        else if (TakePrefix(title, L"child:"))
            child = true;
        // Staggered so that the windows' restored places differ and can be told apart.
        const DWORD exStyle = (topmost ? WS_EX_TOPMOST : 0) | (layered || perPixel ? WS_EX_LAYERED : 0);
        HWND wnd = ::CreateWindowExW(exStyle, TargetClass, title.c_str(), WS_OVERLAPPEDWINDOW, 60 + 30 * i,
                                     60 + 30 * i, 320, 200, nullptr, nullptr, Instance, nullptr);
        if (!wnd)
            return 2;
        ++LiveWindows;
        if (stubborn)
            ::SetWindowLongPtrW(wnd, GWLP_USERDATA, StubbornFlag);
        if (layered)
            ::SetLayeredWindowAttributes(wnd, 0, 200, LWA_ALPHA);
        if (child) {
            RECT client{};
            ::GetClientRect(wnd, &client);
            ::CreateWindowExW(0, L"BUTTON", L"child", WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                              client.bottom, wnd, nullptr, Instance, nullptr);
        }
        ::ShowWindow(wnd, show);
    }
    ::LocalFree(argv);
    if (LiveWindows == 0)
        return 1;
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return 0;
}
