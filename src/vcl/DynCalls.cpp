// Functions reached at run time. Each call looks its function up again: they are rare, and a cache would be
// state of its own. A function that is missing stays missing for the run, so each says so once.
#include "DynCalls.h"
#include "DebugTrace.h"

namespace {
template <class F> F Lookup(HMODULE Module, const char* Name, const wchar_t* Missing, TTraceOnce& Trace) {
    const auto function =
        Module ? reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(Module, Name))) : nullptr;
    if (!function)
        Trace(Missing);
    return function;
}
} // namespace

namespace dyn {
UINT GetDpiForWindow(HWND Wnd) {
    using TFunction = UINT(WINAPI*)(HWND);
    static TTraceOnce trace;
    const auto function = Lookup<TFunction>(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow",
                                            L"GetDpiForWindow not found: the screen's dpi serves", trace);
    return function ? function(Wnd) : 0;
}

BOOL ShellNotifyIcon(DWORD Message, NOTIFYICONDATAW* Data) {
    using TFunction = BOOL(WINAPI*)(DWORD, NOTIFYICONDATAW*);
    static TTraceOnce trace;
    HMODULE shell = ::GetModuleHandleW(L"shell32.dll");
    if (!shell)
        shell = ::LoadLibraryW(L"shell32.dll"); // kept for the life of the process
    const auto function =
        Lookup<TFunction>(shell, "Shell_NotifyIconW", L"Shell_NotifyIconW not found: no tray icon", trace);
    return function ? function(Message, Data) : FALSE;
}

HRESULT DwmGetWindowAttribute(HWND Wnd, DWORD Attribute, void* Value, DWORD Size) {
    using TFunction = HRESULT(WINAPI*)(HWND, DWORD, void*, DWORD);
    static TTraceOnce trace;
    HMODULE dwm = ::GetModuleHandleW(L"dwmapi.dll");
    if (!dwm)
        dwm = ::LoadLibraryW(L"dwmapi.dll"); // kept for the life of the process
    const auto function = Lookup<TFunction>(
        dwm, "DwmGetWindowAttribute", L"DwmGetWindowAttribute not found: no window counts as cloaked", trace);
    return function ? function(Wnd, Attribute, Value, Size) : E_NOTIMPL;
}

void AllowMessageFromLowerIntegrity(HWND Wnd, UINT Msg) {
    using TFunction = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
    constexpr DWORD msgFltAllow = 1;
    static TTraceOnce trace;
    if (const auto function =
            Lookup<TFunction>(::GetModuleHandleW(L"user32.dll"), "ChangeWindowMessageFilterEx",
                              L"ChangeWindowMessageFilterEx not found: no message filter", trace))
        function(Wnd, Msg, msgFltAllow, nullptr);
}
} // namespace dyn
