// The window manager's operations. What each one waits for, if anything, is said where it is declared.
#include "WindowManager.h"
#include "DynCalls.h"
#include <algorithm>
#include <optional>

namespace {
// The integrity level of a process's token (the last subauthority of its label: 0x2000 medium, 0x3000 high);
// nothing when the process or its token cannot be read.
std::optional<DWORD> IntegrityLevel(HANDLE Process) {
    HANDLE token = nullptr;
    if (!Process || !dyn::OpenProcessToken(Process, TOKEN_QUERY, &token))
        return std::nullopt;
    alignas(TOKEN_MANDATORY_LABEL) BYTE buffer[64] = {};
    DWORD size = 0;
    const bool read = dyn::GetTokenInformation(token, TokenIntegrityLevel, buffer, sizeof buffer, &size);
    ::CloseHandle(token);
    if (!read)
        return std::nullopt;
    PSID sid = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buffer)->Label.Sid;
    if (!::IsValidSid(sid) || *::GetSidSubAuthorityCount(sid) == 0)
        return std::nullopt;
    return *::GetSidSubAuthority(sid, DWORD(*::GetSidSubAuthorityCount(sid) - 1));
}
// The low 32 bits of a process's start time in milliseconds: with the process id, enough to tell a copy of
// the program from a later process that reuses its id.
uint32_t StartMilliseconds(FILETIME Created) {
    return uint32_t((uint64_t(Created.dwHighDateTime) << 32 | Created.dwLowDateTime) / 10000);
}
} // namespace

namespace WindowManager {
bool OnThisThread(HWND Wnd) {
    return ::GetWindowThreadProcessId(Wnd, nullptr) == ::GetCurrentThreadId();
}

bool OtherThreadAnswers(HWND Wnd) {
    DWORD_PTR ignored = 0;
    return ::SendMessageTimeoutW(Wnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, QuickAnswerMs, &ignored) != 0;
}

int64_t NowMicroseconds() {
    LARGE_INTEGER counter, frequency;
    ::QueryPerformanceCounter(&counter);
    ::QueryPerformanceFrequency(&frequency);
    const int64_t f = frequency.QuadPart, c = counter.QuadPart;
    // In two steps so that days of uptime cannot overflow the product.
    return c / f * 1000000 + c % f * 1000000 / f;
}

void LetSentMessagesIn() {
    MSG ignored;
    ::PeekMessageW(&ignored, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

bool InTopmostBand(TWindowHandle Window) {
    return (::GetWindowLongW(WndFromHandle(Window), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

bool WaitForBand(TWindowHandle Window, bool Topmost, ULONGLONG Deadline) {
    while (InTopmostBand(Window) != Topmost) {
        if (::GetTickCount64() >= Deadline)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_SENDMESSAGE);
        LetSentMessagesIn();
    }
    return true;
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
    return HandleFromWnd(::GetAncestor(WndFromHandle(Window), GA_ROOTOWNER));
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

bool IsCloaked(HWND Wnd) {
    return IsCloaked(Wnd, dyn::DwmGetWindowAttribute);
}

bool IsCloaked(HWND Wnd, TWindowAttributeQuery Query) {
    constexpr DWORD dwmwaCloaked = 14; // DWMWA_CLOAKED, which older headers lack
    DWORD cloaked = 0;
    return SUCCEEDED(Query(Wnd, dwmwaCloaked, &cloaked, sizeof cloaked)) && cloaked != 0;
}

bool IsElevatedAboveUs(HWND Wnd) {
    DWORD processId = 0;
    if (!::GetWindowThreadProcessId(Wnd, &processId) || processId == ::GetCurrentProcessId())
        return false;
    HANDLE process = dyn::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    const std::optional<DWORD> theirs = IntegrityLevel(process);
    if (process)
        ::CloseHandle(process);
    const std::optional<DWORD> ours = theirs ? IntegrityLevel(::GetCurrentProcess()) : std::nullopt;
    return theirs && ours && *theirs > *ours;
}

bool IsWindowAlive(TWindowHandle Window) {
    return ::IsWindow(WndFromHandle(Window)) != FALSE;
}

void ShowAndRaise(TWindowHandle Window, int Command) {
    HWND wnd = WndFromHandle(Window);
    if (OnThisThread(wnd)) {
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
uint64_t ThisProgramCopy() {
    FILETIME created{}, exited{}, kernel{}, user{};
    ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
    return Marks::CopyOf(::GetCurrentProcessId(), StartMilliseconds(created));
}

void AnnounceCopy(HWND OwnWindow) {
    ::SetPropW(OwnWindow, RunningCopyProperty, reinterpret_cast<HANDLE>(ThisProgramCopy()));
}

bool ProgramCopyRuns(uint64_t Copy) {
    const DWORD processId = Marks::ProcessOf(Copy);
    if (processId == 0)
        return false;
    // Message-only windows are found only this way; FindWindowExW searches every process's.
    for (HWND wnd = nullptr; (wnd = ::FindWindowExW(HWND_MESSAGE, wnd, CopyWindowClass, nullptr));) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(wnd, &owner);
        const auto announced = reinterpret_cast<uint64_t>(::GetPropW(wnd, RunningCopyProperty));
        if (owner == processId && announced != 0 &&
            (announced & Marks::PinMarkCopyMask) == (Copy & Marks::PinMarkCopyMask))
            return true;
    }
    return false;
}

bool IsLayered(HWND Wnd) {
    return (::GetWindowLongW(Wnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
}

bool LayeredAttributes(HWND Wnd, COLORREF& Key, BYTE& Alpha, DWORD& Flags) {
    return ::GetLayeredWindowAttributes(Wnd, &Key, &Alpha, &Flags) != FALSE;
}

bool SetLayeredAttributes(HWND Wnd, COLORREF Key, BYTE Alpha, DWORD Flags) {
    return ::SetLayeredWindowAttributes(Wnd, Key, Alpha, Flags) != FALSE;
}

// The program is built for 64 bits only, and a record needs them.
static_assert(sizeof(HANDLE) >= sizeof(uint64_t));

uint64_t Record(HWND Wnd, const wchar_t* Property) {
    return reinterpret_cast<uint64_t>(::GetPropW(Wnd, Property));
}

bool SetRecord(HWND Wnd, const wchar_t* Property, uint64_t Value) {
    return ::SetPropW(Wnd, Property, reinterpret_cast<HANDLE>(Value)) != FALSE;
}

void RemoveRecord(HWND Wnd, const wchar_t* Property) {
    ::RemovePropW(Wnd, Property);
}

void SetLayeredStyle(HWND Wnd, bool Layered) {
    const LONG style = ::GetWindowLongW(Wnd, GWL_EXSTYLE);
    if (((style & WS_EX_LAYERED) != 0) == Layered)
        return;
    ::SetWindowLongW(Wnd, GWL_EXSTYLE, Layered ? style | WS_EX_LAYERED : style & ~WS_EX_LAYERED);
    // What Microsoft asks for after the bit goes: the window has to paint itself again, frame and children.
    if (!Layered)
        ::RedrawWindow(Wnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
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

TBandMark BandMarkOf(TWindowHandle Window) {
    return Marks::DecodePinMark(PinMark(Window)).Band;
}

bool OwnerChainCarriesBandMark(HWND Wnd) {
    for (HWND wnd = Wnd; wnd; wnd = ::GetWindow(wnd, GW_OWNER))
        if (BandMarkOf(HandleFromWnd(wnd)) != TBandMark::None)
            return true;
    return false;
}

bool IsTopLevel(HWND Wnd) {
    return ::GetAncestor(Wnd, GA_PARENT) == ::GetDesktopWindow();
}

void TShellWindows::Find() {
    FCount = 0;
    if (const HWND shell = dyn::GetShellWindow())
        FWindows[FCount++] = HandleFromWnd(shell);
    // The window server compares class names without regard to case, as the shell's own lookups do.
    for (const wchar_t* shellClass : {L"Progman", L"WorkerW", L"Shell_TrayWnd", L"Shell_SecondaryTrayWnd"})
        for (HWND wnd = nullptr;
             FCount < FWindows.size() && (wnd = ::FindWindowExW(nullptr, wnd, shellClass, nullptr));)
            FWindows[FCount++] = HandleFromWnd(wnd);
    FFoundAt = ::GetTickCount64();
}

void TShellWindows::FindIfOlderThan(ULONGLONG AgeMs) {
    if (::GetTickCount64() - FFoundAt > AgeMs)
        Find();
}

bool TShellWindows::Contains(TWindowHandle Window) const {
    for (size_t i = 0; i < FCount; ++i)
        if (FWindows[i] == Window)
            return true;
    return false;
}
} // namespace WindowManager
