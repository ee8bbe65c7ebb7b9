// Functions reached at run time. Each call looks its function up again: they are rare, and a cache would be
// state of its own.
#include "DynCalls.h"

namespace {
template <class F> F Lookup(HMODULE Module, const char* Name) {
    return Module ? reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(Module, Name))) : nullptr;
}
} // namespace

namespace dyn {
UINT GetDpiForWindow(HWND Wnd) {
    using TFunction = UINT(WINAPI*)(HWND);
    const auto function = Lookup<TFunction>(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow");
    return function ? function(Wnd) : 0;
}

BOOL ShellNotifyIcon(DWORD Message, NOTIFYICONDATAW* Data) {
    using TFunction = BOOL(WINAPI*)(DWORD, NOTIFYICONDATAW*);
    HMODULE shell = ::GetModuleHandleW(L"shell32.dll");
    if (!shell)
        shell = ::LoadLibraryW(L"shell32.dll"); // kept for the life of the process
    const auto function = Lookup<TFunction>(shell, "Shell_NotifyIconW");
    return function ? function(Message, Data) : FALSE;
}

HRESULT DwmGetWindowAttribute(HWND Wnd, DWORD Attribute, void* Value, DWORD Size) {
    using TFunction = HRESULT(WINAPI*)(HWND, DWORD, void*, DWORD);
    HMODULE dwm = ::GetModuleHandleW(L"dwmapi.dll");
    if (!dwm)
        dwm = ::LoadLibraryW(L"dwmapi.dll"); // kept for the life of the process
    const auto function = Lookup<TFunction>(dwm, "DwmGetWindowAttribute");
    return function ? function(Wnd, Attribute, Value, Size) : E_NOTIMPL;
}

void AllowMessageFromLowerIntegrity(HWND Wnd, UINT Msg) {
    using TFunction = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
    constexpr DWORD msgFltAllow = 1;
    if (const auto function =
            Lookup<TFunction>(::GetModuleHandleW(L"user32.dll"), "ChangeWindowMessageFilterEx"))
        function(Wnd, Msg, msgFltAllow, nullptr);
}
} // namespace dyn
