// The window manager's operations. What each one waits for, if anything, is said where it is declared.
#include "OtherWindows.h"
#include "DynCalls.h"
#include "Waits.h"
#include <algorithm>

namespace OtherWindows {
bool OnThisThread(TWindowHandle Window) {
    return ::GetWindowThreadProcessId(WndFromHandle(Window), nullptr) == ::GetCurrentThreadId();
}

bool OtherThreadAnswers(TWindowHandle Window) {
    DWORD_PTR ignored = 0;
    return ::SendMessageTimeoutW(WndFromHandle(Window), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, QuickAnswerMs,
                                 &ignored) != 0;
}

bool InTopmostBand(TWindowHandle Window) {
    return (::GetWindowLongW(WndFromHandle(Window), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

bool WaitForBand(TWindowHandle Window, bool Topmost, UINT TimeoutMs) {
    const uint64_t deadline = NowMilliseconds() + TimeoutMs;
    // The first look comes after a pause: the window is moving now, and a question asked at once would only
    // compete with its move for the window server and the processor, which is what the user waits on.
    for (DWORD pause = FirstLookMs;; pause = 1) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, pause, QS_SENDMESSAGE);
        LetSentMessagesIn();
        if (InTopmostBand(Window) == Topmost)
            return true;
        if (NowMilliseconds() >= deadline)
            return false;
    }
}

bool RequestBand(TWindowHandle Window, bool Topmost, bool Activate) {
    // The flag queues the request only for another thread's window, so the one call serves both.
    const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_ASYNCWINDOWPOS | (Activate ? 0u : UINT(SWP_NOACTIVATE));
    return ::SetWindowPos(WndFromHandle(Window), Topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                          flags) != FALSE;
}

bool Probe(TWindowHandle Window, SENDASYNCPROC Answered) {
    return ::SendMessageCallbackW(WndFromHandle(Window), WM_NULL, 0, 0, Answered, 0) != FALSE;
}

TWindowHandle RootOwner(TWindowHandle Window) {
    // The owners are walked here: GA_ROOTOWNER follows them on Windows, while Wine stops at the window
    // itself.
    HWND wnd = ::GetAncestor(WndFromHandle(Window), GA_ROOT);
    for (HWND owner = nullptr; wnd && (owner = ::GetWindow(wnd, GW_OWNER));)
        wnd = owner;
    return HandleFromWnd(wnd);
}

TWindowHandle TopLevelWindowAt(POINT Point) {
    const HWND window = ::WindowFromPoint(Point);
    return window ? HandleFromWnd(::GetAncestor(window, GA_ROOT)) : 0;
}

TWindowIdentity WindowIdentity(TWindowHandle Window) {
    TWindowIdentity identity;
    identity.ThreadId = ::GetWindowThreadProcessId(WndFromHandle(Window), &identity.ProcessId);
    return identity;
}

bool IsCloaked(TWindowHandle Window) {
    constexpr DWORD dwmwaCloaked = 14; // DWMWA_CLOAKED, which older headers lack
    DWORD cloaked = 0;
    return SUCCEEDED(
               dyn::DwmGetWindowAttribute(WndFromHandle(Window), dwmwaCloaked, &cloaked, sizeof cloaked)) &&
           cloaked != 0;
}

bool IsWindowAlive(TWindowHandle Window) {
    return ::IsWindow(WndFromHandle(Window)) != FALSE;
}

void ShowAndRaise(TWindowHandle Window, int Command) {
    HWND wnd = WndFromHandle(Window);
    if (OnThisThread(Window)) {
        ::ShowWindow(wnd, Command);
        ::BringWindowToTop(wnd);
        return;
    }
    // The window's program is allowed to take the foreground, which this one holds while the user works in
    // it: a window restored from the taskbar is activated instead of flashing its button.
    DWORD process = 0;
    ::GetWindowThreadProcessId(wnd, &process);
    if (process)
        dyn::AllowSetForegroundWindow(process);
    ::ShowWindowAsync(wnd, Command);
    ::SetWindowPos(wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_ASYNCWINDOWPOS);
}

void SetForeground(TWindowHandle Window) {
    ::SetForegroundWindow(WndFromHandle(Window));
}

void SetActive(TWindowHandle Window) {
    ::SetActiveWindow(WndFromHandle(Window));
}

void RequestClose(TWindowHandle Window) {
    ::PostMessageW(WndFromHandle(Window), WM_CLOSE, 0, 0);
}

TWindowHandle ForegroundWindow() {
    return HandleFromWnd(::GetForegroundWindow());
}
bool IsLayered(TWindowHandle Window) {
    return (::GetWindowLongW(WndFromHandle(Window), GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
}

bool LayeredAttributes(TWindowHandle Window, COLORREF& Key, BYTE& Alpha, DWORD& Flags) {
    return ::GetLayeredWindowAttributes(WndFromHandle(Window), &Key, &Alpha, &Flags) != FALSE;
}

bool SetLayeredAttributes(TWindowHandle Window, COLORREF Key, BYTE Alpha, DWORD Flags) {
    return ::SetLayeredWindowAttributes(WndFromHandle(Window), Key, Alpha, Flags) != FALSE;
}

// The program is built for 64 bits only, and a record needs them.
static_assert(sizeof(HANDLE) >= sizeof(uint64_t));

uint64_t Record(TWindowHandle Window, const wchar_t* Property) {
    return reinterpret_cast<uint64_t>(::GetPropW(WndFromHandle(Window), Property));
}

bool SetRecord(TWindowHandle Window, const wchar_t* Property, uint64_t Value) {
    return ::SetPropW(WndFromHandle(Window), Property, reinterpret_cast<HANDLE>(Value)) != FALSE;
}

void RemoveRecord(TWindowHandle Window, const wchar_t* Property) {
    ::RemovePropW(WndFromHandle(Window), Property);
}

bool SetLayeredStyle(TWindowHandle Window, bool Layered) {
    const HWND wnd = WndFromHandle(Window);
    ::SetLastError(0);
    const LONG style = ::GetWindowLongW(wnd, GWL_EXSTYLE);
    if (((style & WS_EX_LAYERED) != 0) == Layered)
        return true;
    // 0 is also a style a window may have had: only an error code tells a failure.
    ::SetLastError(0);
    if (!::SetWindowLongW(wnd, GWL_EXSTYLE, Layered ? style | WS_EX_LAYERED : style & ~WS_EX_LAYERED) &&
        ::GetLastError() != 0)
        return false;
    // What Microsoft asks for after the bit goes: the window has to paint itself again, frame and children.
    if (!Layered)
        ::RedrawWindow(wnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
    return true;
}

uint64_t PinMark(TWindowHandle Window) {
    return reinterpret_cast<uint64_t>(::GetPropW(WndFromHandle(Window), PinMarkProperty));
}

bool SetPinMark(TWindowHandle Window, uint64_t Value) {
    HWND wnd = WndFromHandle(Window);
    if (Value == 0)
        return ::RemovePropW(wnd, PinMarkProperty) != nullptr || !::GetPropW(wnd, PinMarkProperty);
    return ::SetPropW(wnd, PinMarkProperty, reinterpret_cast<HANDLE>(Value)) != FALSE;
}

Marks::TBandOrigin PinMarkOrigin(TWindowHandle Window) {
    return Marks::DecodePinMark(PinMark(Window)).Origin;
}

bool OwnerChainCarriesBandMark(TWindowHandle Window) {
    for (HWND wnd = WndFromHandle(Window); wnd; wnd = ::GetWindow(wnd, GW_OWNER))
        if (PinMarkOrigin(HandleFromWnd(wnd)) != Marks::TBandOrigin::None)
            return true;
    return false;
}

bool IsTopLevel(TWindowHandle Window) {
    return ::GetAncestor(WndFromHandle(Window), GA_PARENT) == ::GetDesktopWindow();
}

namespace {
constexpr const wchar_t* TaskbarClasses[] = {L"Shell_TrayWnd", L"Shell_SecondaryTrayWnd"};
// The window server compares class names without regard to case, as the shell's own lookups do.
bool ClassIs(const wchar_t* Name, const wchar_t* Class) {
    return ::lstrcmpiW(Name, Class) == 0;
}
} // namespace

void TShellWindows::Find() {
    FWindows.clear();
    FShellProcess = 0;
    const auto add = [this](HWND Wnd) {
        FWindows.push_back(HandleFromWnd(Wnd));
        if (FShellProcess == 0)
            ::GetWindowThreadProcessId(Wnd, &FShellProcess);
    };
    if (const HWND shell = dyn::GetShellWindow())
        add(shell);
    for (const wchar_t* taskbarClass : TaskbarClasses)
        for (HWND wnd = nullptr; (wnd = ::FindWindowExW(nullptr, wnd, taskbarClass, nullptr));)
            add(wnd);
    for (HWND wnd = nullptr; (wnd = ::FindWindowExW(nullptr, wnd, L"Progman", nullptr));)
        add(wnd);
    for (HWND wnd = nullptr; (wnd = ::FindWindowExW(nullptr, wnd, L"WorkerW", nullptr));) {
        DWORD process = 0;
        ::GetWindowThreadProcessId(wnd, &process);
        if (process != 0 && process == FShellProcess)
            FWindows.push_back(HandleFromWnd(wnd));
    }
}

bool TShellWindows::Found(TWindowHandle Window) const {
    return std::find(FWindows.begin(), FWindows.end(), Window) != FWindows.end();
}

TShellWindows::TKind TShellWindows::KindOf(TWindowHandle Window) const {
    if (Found(Window))
        return TKind::Shell;
    wchar_t name[32];
    if (::GetClassNameW(WndFromHandle(Window), name, int(std::size(name))) == 0)
        return TKind::Other;
    if (ClassIs(name, L"Ghost"))
        return TKind::StandIn;
    for (const wchar_t* taskbarClass : TaskbarClasses)
        if (ClassIs(name, taskbarClass))
            return TKind::Shell;
    if (ClassIs(name, L"Progman"))
        return TKind::Shell;
    if (!ClassIs(name, L"WorkerW"))
        return TKind::Other;
    DWORD process = 0;
    ::GetWindowThreadProcessId(WndFromHandle(Window), &process);
    return process != 0 && process == FShellProcess ? TKind::Shell : TKind::Other;
}

TPlacementInfo PlacementOf(TWindowHandle Window) {
    TPlacementInfo info;
    RECT r{};
    const HWND wnd = WndFromHandle(Window);
    if (!::GetWindowRect(wnd, &r))
        return info;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    const HMONITOR handle = ::MonitorFromWindow(wnd, MONITOR_DEFAULTTONEAREST);
    if (!::GetMonitorInfoW(handle, &monitor))
        return info;
    info.Known = true;
    info.Window = {r.left, r.top, r.right, r.bottom};
    info.WorkArea = {monitor.rcWork.left, monitor.rcWork.top, monitor.rcWork.right, monitor.rcWork.bottom};
    // Before Windows 8.1 every monitor has the system's dots per inch.
    info.Dpi = dyn::GetDpiForMonitor(handle);
    if (info.Dpi == 0) {
        const HDC screen = ::GetDC(nullptr);
        info.Dpi = UINT(::GetDeviceCaps(screen, LOGPIXELSY));
        ::ReleaseDC(nullptr, screen);
    }
    return info;
}

TWindowHandle HungWindowBehind(TWindowHandle StandIn) {
    return HandleFromWnd(dyn::HungWindowFromGhostWindow(WndFromHandle(StandIn)));
}
} // namespace OtherWindows
