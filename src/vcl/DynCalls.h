// Functions the program reaches at run time rather than through the import table: newer than the oldest
// system it runs on, missing from some Wine builds, in a library only some runs need, or one a test must be
// able to watch. Each answers as the system would without the feature when the function is not there.
#pragma once
#include <windows.h>
#include <shellapi.h>

namespace dyn {
// One function: found at its first use in a library of the system folder, looked up once, said once when
// missing.
template <class F> struct TFunction {
    const wchar_t* Library;
    const char* Name;
    bool Resolved = false;
    F Address = nullptr;
};

// The functions behind the calls below. A cache of the system's addresses, the same for the whole process,
// and constant-initialised, so no guard or lock comes with it: the program calls these from its
// user-interface thread only (the see-through unit's thread calls none of them). A function the system
// headers declare for the oldest system supported is typed by that declaration, so a wrong signature does not
// compile; the newer ones are written out.
struct TFunctions {
    TFunction<UINT(WINAPI*)(HWND)> GetDpiForWindow{L"user32.dll", "GetDpiForWindow"};
    TFunction<decltype(&::Shell_NotifyIconW)> ShellNotifyIconW{L"shell32.dll", "Shell_NotifyIconW"};
    TFunction<decltype(&::ChangeWindowMessageFilterEx)> ChangeWindowMessageFilterEx{
        L"user32.dll", "ChangeWindowMessageFilterEx"};
    TFunction<HRESULT(WINAPI*)(HWND, DWORD, void*, DWORD)> DwmGetWindowAttribute{L"dwmapi.dll",
                                                                                 "DwmGetWindowAttribute"};
    TFunction<decltype(&::AllowSetForegroundWindow)> AllowSetForegroundWindow{L"user32.dll",
                                                                              "AllowSetForegroundWindow"};
    TFunction<decltype(&::GetShellWindow)> GetShellWindow{L"user32.dll", "GetShellWindow"};
    // comctl32 6, which the manifest brings in: the loaded one is found first.
    TFunction<HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, int, HICON*)> LoadIconWithScaleDown{
        L"comctl32.dll", "LoadIconWithScaleDown"};
    // Exported by user32 without a declaration in the headers.
    TFunction<HWND(WINAPI*)(HWND)> HungWindowFromGhostWindow{L"user32.dll", "HungWindowFromGhostWindow"};
    TFunction<HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*)> GetDpiForMonitor{L"shcore.dll",
                                                                              "GetDpiForMonitor"};
    TFunction<int(WINAPI*)(int, UINT)> GetSystemMetricsForDpi{L"user32.dll", "GetSystemMetricsForDpi"};
    TFunction<decltype(&::OpenProcess)> OpenProcess{L"kernel32.dll", "OpenProcess"};
    TFunction<decltype(&::OpenProcessToken)> OpenProcessToken{L"advapi32.dll", "OpenProcessToken"};
    TFunction<decltype(&::GetTokenInformation)> GetTokenInformation{L"advapi32.dll", "GetTokenInformation"};
    // Looked up, though user32 is imported anyway, so that a test can watch the modifiers the key is asked
    // with: Wine accepts MOD_NOREPEAT and ignores it.
    TFunction<decltype(&::RegisterHotKey)> RegisterHotKey{L"user32.dll", "RegisterHotKey"};
    // How the others' libraries are loaded; kernel32 is in every process, so finding it loads nothing.
    TFunction<decltype(&::LoadLibraryExW)> LoadLibraryExW{L"kernel32.dll", "LoadLibraryExW"};
};
extern TFunctions Functions;

// A stand-in for one of the functions for the life of the object: how a test watches a call whose effect
// Wine does not show.
template <class F> class TStandIn {
  public:
    TStandIn(TFunction<F>& Slot, F StandIn) : FSlot(Slot), FSaved(Slot) {
        FSlot.Resolved = true;
        FSlot.Address = StandIn;
    }
    ~TStandIn() { FSlot = FSaved; }
    TStandIn(const TStandIn&) = delete;
    TStandIn& operator=(const TStandIn&) = delete;

  private:
    TFunction<F>& FSlot;
    TFunction<F> FSaved;
};

// Libraries loaded from here on, by the program or by the system on its behalf, come from the system folder
// only. The application's start calls it first thing, before anything loads a library.
void UseSystemLibrariesOnly();
// The window's dots per inch; 0 when the system keeps none per window.
UINT GetDpiForWindow(HWND Wnd);
// Shell_NotifyIconW, with shell32 loaded on first use: it brings a dozen further libraries into the process,
// and only a minimised window needs it. FALSE when it cannot be had.
BOOL ShellNotifyIcon(DWORD Message, NOTIFYICONDATAW* Data);
// Lets the message reach the window from processes of lower integrity (ChangeWindowMessageFilterEx); a
// system without the filter lets everything through anyway.
void AllowMessageFromLowerIntegrity(HWND Wnd, UINT Msg);
// DwmGetWindowAttribute, with dwmapi loaded on first use; E_NOTIMPL when it cannot be had (no dwmapi), as
// Wine answers for every attribute it does not keep.
HRESULT DwmGetWindowAttribute(HWND Wnd, DWORD Attribute, void* Value, DWORD Size);
// Lets the process take the foreground, which this one may give while it has it.
void AllowSetForegroundWindow(DWORD ProcessId);
// The desktop window of the shell (the user's Explorer); 0 when no shell runs, as in a Wine virtual desktop.
HWND GetShellWindow();
// The icon resource at exactly the size, made for the caller, who destroys it; null when it cannot be had
// (comctl32 before version 6).
HICON LoadIconWithScaleDown(HINSTANCE Instance, PCWSTR Name, int Width, int Height);
// The hung window the system's stand-in (class "Ghost") shows in its place; 0 when it cannot be told.
HWND HungWindowFromGhostWindow(HWND Ghost);
// The effective dots per inch of the monitor; 0 when the system keeps none per monitor (before Windows 8.1).
UINT GetDpiForMonitor(HMONITOR Monitor);
// The system metric at the given dots per inch; 0 when the system scales metrics for one DPI only (before
// Windows 10's 1607 update).
int GetSystemMetricsForDpi(int Index, UINT Dpi);
// RegisterHotKey; FALSE with ERROR_PROC_NOT_FOUND when it cannot be had.
BOOL RegisterHotKey(HWND Wnd, int Id, UINT Modifiers, UINT Key);
// The three calls that read a process's integrity level: Wine keeps none, so a test stands in for them. Each
// fails with ERROR_PROC_NOT_FOUND when it cannot be had.
HANDLE OpenProcess(DWORD Access, BOOL Inherit, DWORD ProcessId);
BOOL OpenProcessToken(HANDLE Process, DWORD Access, HANDLE* Token);
BOOL GetTokenInformation(HANDLE Token, TOKEN_INFORMATION_CLASS Class, void* Information, DWORD Size,
                         DWORD* ReturnSize);
} // namespace dyn
