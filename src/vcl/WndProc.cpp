// The window-procedure trampoline.
#include "WndProc.h"
#include "Handlers.h"

LRESULT CALLBACK WindowTrampoline(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) noexcept {
    if (Msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(LParam);
        ::SetWindowLongPtrW(Wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        return ::DefWindowProcW(Wnd, Msg, WParam, LParam);
    }
    auto* target = reinterpret_cast<TWindowTarget*>(::GetWindowLongPtrW(Wnd, GWLP_USERDATA));
    if (Msg == WM_NCDESTROY) {
        ::SetWindowLongPtrW(Wnd, GWLP_USERDATA, 0);
        if (target)
            target->WindowDestroyed();
        return ::DefWindowProcW(Wnd, Msg, WParam, LParam);
    }
    if (!target)
        return ::DefWindowProcW(Wnd, Msg, WParam, LParam);
    // No exception may unwind through user32. A failed handler answers 0: handing the message on to
    // DefWindowProcW would, for WM_CLOSE, destroy the window.
    LRESULT result = 0;
    if (!CallGuarded([&] { result = target->WndProc(Wnd, Msg, WParam, LParam); }))
        result = 0;
    return result;
}

ATOM RegisterTrampolineClass(const wchar_t* ClassName, HBRUSH Background, HICON Icon, HICON SmallIcon) {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (auto atom = ATOM(::GetClassInfoExW(instance, ClassName, &existing)))
        return atom;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = WindowTrampoline;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = Background;
    wc.hIcon = Icon;
    wc.hIconSm = SmallIcon;
    wc.lpszClassName = ClassName;
    return ::RegisterClassExW(&wc);
}

HWND CreateMessageWindow(const wchar_t* ClassName, TWindowTarget* Target) {
    RegisterTrampolineClass(ClassName, nullptr, nullptr, nullptr);
    return ::CreateWindowExW(0, ClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             ::GetModuleHandleW(nullptr), Target);
}

HWND NextThreadWindow(const wchar_t* ClassName, HWND After) {
    // FindWindowExW is the documented way to message-only windows; it searches every process's, and the
    // thread's id tells ours. A window of another process is never touched beyond that.
    const DWORD thread = ::GetCurrentThreadId();
    HWND wnd = After;
    while ((wnd = ::FindWindowExW(HWND_MESSAGE, wnd, ClassName, nullptr)))
        if (::GetWindowThreadProcessId(wnd, nullptr) == thread)
            return wnd;
    return nullptr;
}

TWindowTarget* WindowTargetOf(HWND Wnd) {
    return reinterpret_cast<TWindowTarget*>(::GetWindowLongPtrW(Wnd, GWLP_USERDATA));
}
