// Functions reached at run time, each looked up once: a missing one stays missing for the run, and says so
// once. Libraries come from the system folder only, never from beside the executable, where anyone who can
// write to the user's Downloads could put a library of the same name.
#include "DynCalls.h"
#include "DebugTrace.h"

namespace {
// A function's address as the first call found it. Constant-initialised, so no guard or lock comes with it:
// the program calls these from its one user-interface thread.
template <class F> struct TResolved {
    bool Done = false;
    F Function = nullptr;
};

HMODULE SystemLibrary(const wchar_t* Name) {
    if (HMODULE loaded = ::GetModuleHandleW(Name))
        return loaded;
    // Kept for the life of the process.
    if (HMODULE loaded = ::LoadLibraryExW(Name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32))
        return loaded;
    // A Windows 7 without the update that brought the flag refuses it: the full path says the same.
    if (::GetLastError() != ERROR_INVALID_PARAMETER)
        return nullptr;
    wchar_t path[MAX_PATH + 32];
    const UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return nullptr;
    ::lstrcpyW(path + length, L"\\");
    ::lstrcatW(path, Name);
    return ::LoadLibraryW(path);
}

template <class F>
F Resolve(TResolved<F>& Cache, const wchar_t* Library, const char* Name, const wchar_t* Missing) {
    if (!Cache.Done) {
        Cache.Done = true;
        HMODULE module = SystemLibrary(Library);
        Cache.Function =
            module ? reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, Name))) : nullptr;
        if (!Cache.Function)
            DebugTrace(Missing);
    }
    return Cache.Function;
}
} // namespace

namespace dyn {
void UseSystemLibrariesOnly() {
    using TFunction = BOOL(WINAPI*)(DWORD);
    const auto function = reinterpret_cast<TFunction>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    if (!function || !function(LOAD_LIBRARY_SEARCH_SYSTEM32))
        DebugTrace(L"SetDefaultDllDirectories failed: libraries may be searched for beside the program");
}

UINT GetDpiForWindow(HWND Wnd) {
    using TFunction = UINT(WINAPI*)(HWND);
    static TResolved<TFunction> cache;
    const auto function = Resolve(cache, L"user32.dll", "GetDpiForWindow",
                                  L"GetDpiForWindow not found: the screen's dpi serves");
    return function ? function(Wnd) : 0;
}

BOOL ShellNotifyIcon(DWORD Message, NOTIFYICONDATAW* Data) {
    using TFunction = BOOL(WINAPI*)(DWORD, NOTIFYICONDATAW*);
    static TResolved<TFunction> cache;
    const auto function =
        Resolve(cache, L"shell32.dll", "Shell_NotifyIconW", L"Shell_NotifyIconW not found: no tray icon");
    return function ? function(Message, Data) : FALSE;
}

HRESULT DwmGetWindowAttribute(HWND Wnd, DWORD Attribute, void* Value, DWORD Size) {
    using TFunction = HRESULT(WINAPI*)(HWND, DWORD, void*, DWORD);
    static TResolved<TFunction> cache;
    const auto function = Resolve(cache, L"dwmapi.dll", "DwmGetWindowAttribute",
                                  L"DwmGetWindowAttribute not found: no window counts as cloaked");
    return function ? function(Wnd, Attribute, Value, Size) : E_NOTIMPL;
}

void AllowMessageFromLowerIntegrity(HWND Wnd, UINT Msg) {
    using TFunction = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
    constexpr DWORD msgFltAllow = 1;
    static TResolved<TFunction> cache;
    if (const auto function = Resolve(cache, L"user32.dll", "ChangeWindowMessageFilterEx",
                                      L"ChangeWindowMessageFilterEx not found: no message filter"))
        function(Wnd, Msg, msgFltAllow, nullptr);
}
} // namespace dyn
