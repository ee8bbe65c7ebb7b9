// The window manager's operations. What each one waits for, if anything, is said where it is declared.
#include "WindowManager.h"
#include "DynCalls.h"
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

bool WaitForBand(HWND Wnd, bool Topmost, ULONGLONG Deadline) {
    while (InTopmostBand(HandleFromWnd(Wnd)) != Topmost) {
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

bool Probe(TWindowHandle Window, SENDASYNCPROC Answered, ULONG_PTR Data) {
    return ::SendMessageCallbackW(WndFromHandle(Window), WM_NULL, 0, 0, Answered, Data) != FALSE;
}

TWindowHandle RootOwner(TWindowHandle Window) {
    return HandleFromWnd(::GetAncestor(WndFromHandle(Window), GA_ROOTOWNER));
}

bool IsHung(TWindowHandle Window) {
    return ::IsHungAppWindow(WndFromHandle(Window)) != FALSE;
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
} // namespace WindowManager
