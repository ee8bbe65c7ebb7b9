// Functions reached at run time. Libraries come from the system folder only, never from beside the
// executable, where anyone who can write to the user's Downloads could put a library of the same name.
#include "DynCalls.h"
#include "DebugTrace.h"

namespace {
// Gives each dyn call its system function through an entry of the Functions table. Resolve looks
// the address up at the first use, keeps it in the entry and returns null when there is none; the
// call then reports failure or does nothing. SystemLibrary finds the module, and itself reaches
// LoadLibraryExW through Resolve, which is why the template is declared ahead of it.
template <class F> F Resolve(dyn::TFunction<F>& Function);

// Null when the library cannot be had. Callers must not free the handle: a module that was already
// loaded comes back without a reference of its own.
HMODULE SystemLibrary(const wchar_t* Name) {
    if (HMODULE loaded = ::GetModuleHandleW(Name))
        return loaded;
    // Kept for the life of the process. The flag holds even where the default directories were never
    // narrowed.
    const auto loadLibrary = Resolve(dyn::Functions.LoadLibraryExW);
    if (!loadLibrary)
        return nullptr;
    if (HMODULE loaded = loadLibrary(Name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32))
        return loaded;
    // A Windows 7 without the update that brought the flag refuses it: the full path says the same.
    if (::GetLastError() != ERROR_INVALID_PARAMETER)
        return nullptr;
    // The folder takes at most 259 characters and the backslash one, which leaves room for a name
    // of 31 and the terminator; the concatenation below checks nothing.
    wchar_t path[MAX_PATH + 32];
    const UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
    // On success the length excludes the terminator (19 for C:\Windows\System32); a buffer too
    // small gives the size needed instead, and 0 is a failure.
    if (length == 0 || length >= MAX_PATH)
        return nullptr;
    ::lstrcpyW(path + length, L"\\");
    ::lstrcatW(path, Name);
    return ::LoadLibraryW(path);
}

// One body for every function's type: the table's entries share their layout.
void* ResolveAddress(const wchar_t* Library, const char* Name, bool& Resolved, void*& Address) {
    if (!Resolved) {
        // Set before the lookup, so that a failure counts as an answer too, and so that looking up
        // LoadLibraryExW cannot recurse without end: a nested request for it finds the flag set
        // and gets null.
        Resolved = true;
        HMODULE module = SystemLibrary(Library);
        Address = module ? reinterpret_cast<void*>(::GetProcAddress(module, Name)) : nullptr;
        if (!Address) {
            // wsprintfW is not told the buffer's size. The longest line the table can give, for
            // ChangeWindowMessageFilterEx, is 80 characters.
            wchar_t line[160];
            ::wsprintfW(line, L"%hs not found in %s: the program does without it", Name, Library);
            DebugTrace(line);
        }
    }
    return Address;
}

template <class F> F Resolve(dyn::TFunction<F>& Function) {
    // ResolveAddress needs a real void* to write to, so the address goes through a local and back.
    // An entry already resolved keeps its address, which is how a TStandIn's function gets called.
    void* address = reinterpret_cast<void*>(Function.Address);
    ResolveAddress(Function.Library, Function.Name, Function.Resolved, address);
    Function.Address = reinterpret_cast<F>(address);
    return Function.Address;
}
} // namespace

namespace dyn {
TFunctions Functions;

void UseSystemLibrariesOnly() {
    using TSetDirectories = BOOL(WINAPI*)(DWORD);
    const auto function = reinterpret_cast<TSetDirectories>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    // The trace carries GetProcAddress's error when the function is missing, otherwise the call's
    // own.
    if (!function || !function(LOAD_LIBRARY_SEARCH_SYSTEM32))
        DebugTrace(L"SetDefaultDllDirectories failed: libraries may be searched for beside the program");
}

// On 0, WindowPixelsPerInch falls back to the screen's resolution.
UINT GetDpiForWindow(HWND Wnd) {
    const auto function = Resolve(Functions.GetDpiForWindow);
    return function ? function(Wnd) : 0;
}

// To TTrayIcon a missing function looks like a shell that refuses: AddIcon reports the icon as not
// taken, and hiding it throws.
BOOL ShellNotifyIcon(DWORD Message, NOTIFYICONDATAW* Data) {
    const auto function = Resolve(Functions.ShellNotifyIconW);
    return function ? function(Message, Data) : FALSE;
}

// Value stays unwritten without the function: test the result before reading it.
HRESULT DwmGetWindowAttribute(HWND Wnd, DWORD Attribute, void* Value, DWORD Size) {
    const auto function = Resolve(Functions.DwmGetWindowAttribute);
    return function ? function(Wnd, Attribute, Value, Size) : E_NOTIMPL;
}

void AllowMessageFromLowerIntegrity(HWND Wnd, UINT Msg) {
    constexpr DWORD msgFltAllow = 1;
    if (const auto function = Resolve(Functions.ChangeWindowMessageFilterEx))
        function(Wnd, Msg, msgFltAllow, nullptr);
}

void AllowSetForegroundWindow(DWORD ProcessId) {
    if (const auto function = Resolve(Functions.AllowSetForegroundWindow))
        function(ProcessId);
}

BOOL RegisterHotKey(HWND Wnd, int Id, UINT Modifiers, UINT Key) {
    const auto function = Resolve(Functions.RegisterHotKey);
    // Set after Resolve, whose lookup and trace can leave another error, and at every call, since
    // later ones look nothing up.
    if (!function) {
        ::SetLastError(ERROR_PROC_NOT_FOUND);
        return FALSE;
    }
    return function(Wnd, Id, Modifiers, Key);
}

HWND GetShellWindow() {
    const auto function = Resolve(Functions.GetShellWindow);
    return function ? function() : nullptr;
}

HICON LoadIconWithScaleDown(HINSTANCE Instance, PCWSTR Name, int Width, int Height) {
    const auto function = Resolve(Functions.LoadIconWithScaleDown);
    HICON icon = nullptr;
    return function && SUCCEEDED(function(Instance, Name, Width, Height, &icon)) ? icon : nullptr;
}

HWND HungWindowFromGhostWindow(HWND Ghost) {
    const auto function = Resolve(Functions.HungWindowFromGhostWindow);
    return function ? function(Ghost) : nullptr;
}

UINT GetDpiForMonitor(HMONITOR Monitor) {
    // MDT_EFFECTIVE_DPI, the scale the user chose for the monitor, which shellscalingapi.h would name.
    constexpr int effectiveDpi = 0;
    UINT dpiX = 0;
    UINT dpiY = 0;
    const auto function = Resolve(Functions.GetDpiForMonitor);
    // Windows gives the same value for both axes, so one is enough: 144 at a scale of 150%.
    return function && SUCCEEDED(function(Monitor, effectiveDpi, &dpiX, &dpiY)) ? dpiX : 0;
}

int GetSystemMetricsForDpi(int Index, UINT Dpi) {
    const auto function = Resolve(Functions.GetSystemMetricsForDpi);
    return function ? function(Index, Dpi) : 0;
}

HANDLE OpenProcess(DWORD Access, BOOL Inherit, DWORD ProcessId) {
    if (const auto function = Resolve(Functions.OpenProcess))
        return function(Access, Inherit, ProcessId);
    ::SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

BOOL OpenProcessToken(HANDLE Process, DWORD Access, HANDLE* Token) {
    if (const auto function = Resolve(Functions.OpenProcessToken))
        return function(Process, Access, Token);
    ::SetLastError(ERROR_PROC_NOT_FOUND);
    return FALSE;
}

// Without the function ReturnSize stays unwritten; the error tells this from a buffer too small,
// where the system reports the size needed.
BOOL GetTokenInformation(HANDLE Token, TOKEN_INFORMATION_CLASS Class, void* Information, DWORD Size,
                         DWORD* ReturnSize) {
    if (const auto function = Resolve(Functions.GetTokenInformation))
        return function(Token, Class, Information, Size, ReturnSize);
    ::SetLastError(ERROR_PROC_NOT_FOUND);
    return FALSE;
}
} // namespace dyn
