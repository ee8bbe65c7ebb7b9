// The window-manager operations the window catalogue uses, with the arguments it passes, in one place.
// Window handles travel as 32-bit values; Windows guarantees that a handle's upper half is the sign extension
// of its lower half, so a 64-bit HWND is rebuilt by sign extension.
#pragma once
#include "DynCalls.h"
#include <windows.h>
#include <cstdint>
#include <string>

using TWindowHandle = uint32_t;

inline TWindowHandle HandleFromWnd(HWND Wnd) {
    return TWindowHandle(reinterpret_cast<uintptr_t>(Wnd));
}
inline HWND WndFromHandle(TWindowHandle Handle) {
    return reinterpret_cast<HWND>(intptr_t(int32_t(Handle)));
}
// The registry's form of a handle: zero-extended into a signed 64-bit value.
inline int64_t HandleToInt64(TWindowHandle Handle) {
    return int64_t(uint64_t(Handle));
}
// A menu item's tag holds the handle as a 32-bit integer, sign-extended as a tag (an intptr_t) holds one;
// only its lower half is the handle.
inline intptr_t TagFromHandle(TWindowHandle Handle) {
    return intptr_t(int32_t(Handle));
}
inline TWindowHandle HandleFromTag(intptr_t Tag) {
    return TWindowHandle(uint32_t(Tag));
}

namespace wm {
// How long a window of another thread may take to answer before it counts as busy. Changing the band or the
// size of such a window means waiting for its thread, which a hung program never lets happen.
constexpr UINT AnswerWaitMs = 100;

// True for a window of the calling thread: a message to it is a plain call, with nothing to wait for.
inline bool OnThisThread(HWND Wnd) {
    return ::GetWindowThreadProcessId(Wnd, nullptr) == ::GetCurrentThreadId();
}

// The probe of a window of another thread: true when that thread comes past it in time. A window the system
// already knows to be hung fails at once. Messages other threads send to this one run handlers of ours during
// the wait.
inline bool OtherThreadAnswers(HWND Wnd) {
    DWORD_PTR ignored = 0;
    return ::SendMessageTimeoutW(Wnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, AnswerWaitMs, &ignored) != 0;
}

// Microseconds of the performance counter. std::chrono's steady clock reaches the same counter only through
// winpthread's clock functions, which the executable otherwise has no use for.
inline int64_t NowMicroseconds() {
    LARGE_INTEGER counter, frequency;
    ::QueryPerformanceCounter(&counter);
    ::QueryPerformanceFrequency(&frequency);
    const int64_t f = frequency.QuadPart, c = counter.QuadPart;
    // In two steps so that days of uptime cannot overflow the product.
    return c / f * 1000000 + c % f * 1000000 / f;
}

// Runs the messages that other threads have sent to this one and leaves posted ones to the message loop.
// Handlers of ours may run in it, as in any wait.
inline void LetSentMessagesIn() {
    MSG ignored;
    ::PeekMessageW(&ignored, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

// The band as the window manager shows it. Reading the style sends nothing and never waits.
inline bool InTopmostBand(TWindowHandle Window) {
    return (::GetWindowLongW(WndFromHandle(Window), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

// Lets messages sent to this thread run until the window shows the band or the deadline (GetTickCount64)
// passes. The band is read, not waited for, so each round sleeps a tick.
inline bool WaitForBand(HWND Wnd, bool Topmost, ULONGLONG Deadline) {
    while (InTopmostBand(HandleFromWnd(Wnd)) != Topmost) {
        if (::GetTickCount64() >= Deadline)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_SENDMESSAGE);
        LetSentMessagesIn();
    }
    return true;
}

// Topmost band (HWND_TOPMOST) or back to the normal band (HWND_NOTOPMOST), position and size kept; no
// SWP_NOACTIVATE, so the window manager may also activate the window. Another thread's window always gets the
// request queued (SWP_ASYNCWINDOWPOS), so a busy one moves when its thread runs again and cannot hold the
// caller. The probe sent after the request waits for that thread: request and probe share one round trip
// where probing first and then moving took two. A thread that answers has usually moved its window by then
// (Wine delivers a queued request as a sent message, ahead of the probe); one whose handlers send messages
// while it moves may answer the probe halfway, so the band is awaited too, as the synchronous call would
// have. Probe and band share one bound of AnswerWaitMs. Handlers of ours may run during the wait.
inline bool SetTopmostBand(TWindowHandle Window, bool Topmost) {
    HWND wnd = WndFromHandle(Window);
    const HWND band = Topmost ? HWND_TOPMOST : HWND_NOTOPMOST;
    constexpr UINT flags = SWP_NOMOVE | SWP_NOSIZE;
    if (OnThisThread(wnd))
        return ::SetWindowPos(wnd, band, 0, 0, 0, 0, flags) != FALSE;
    const ULONGLONG deadline = ::GetTickCount64() + AnswerWaitMs;
    if (!::SetWindowPos(wnd, band, 0, 0, 0, 0, flags | SWP_ASYNCWINDOWPOS))
        return false;
    // A window that answers yet keeps its band did not take the request (an elevated program's, on Windows,
    // or one that refuses the move): that is a failure, as the synchronous call would have reported. A busy
    // window's request stays queued and counts as done.
    if (OtherThreadAnswers(wnd))
        return WaitForBand(wnd, Topmost, deadline);
    return true;
}
// Asks for the topmost band, queued for a window of another thread, so that a busy or hung one cannot hold
// the caller, and without activating the window: putting a pin back must not take the user's focus.
inline void RequestTopmostBand(TWindowHandle Window) {
    ::SetWindowPos(WndFromHandle(Window), HWND_TOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
}
// True once the system counts the window as not answering (five seconds on Windows); asks nothing of it.
inline bool IsHung(TWindowHandle Window) {
    return ::IsHungAppWindow(WndFromHandle(Window)) != FALSE;
}

// Who a window belongs to. A handle the window manager hands to a new window comes with another thread (and
// usually process); a closed window's handle has none (0, 0).
struct TWindowIdentity {
    DWORD ThreadId = 0;
    DWORD ProcessId = 0;
    bool operator==(const TWindowIdentity&) const = default;
};
inline TWindowIdentity WindowIdentity(TWindowHandle Window) {
    TWindowIdentity identity;
    identity.ThreadId = ::GetWindowThreadProcessId(WndFromHandle(Window), &identity.ProcessId);
    return identity;
}

// Windows 8 and later cloak windows that stay "visible" but are not on screen (another virtual desktop's,
// suspended store apps). No dwmapi, or a failed call (Windows 7 without composition, Wine), means shown.
inline bool IsCloaked(HWND Wnd) {
    constexpr DWORD dwmwaCloaked = 14; // DWMWA_CLOAKED, which older headers lack
    DWORD cloaked = 0;
    return SUCCEEDED(dyn::DwmGetWindowAttribute(Wnd, dwmwaCloaked, &cloaked, sizeof cloaked)) && cloaked != 0;
}

// The integrity level of a process's token (its last subauthority); -1 when the token cannot be read.
inline long IntegrityLevel(HANDLE Process) {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(Process, TOKEN_QUERY, &token))
        return -1;
    alignas(TOKEN_MANDATORY_LABEL) BYTE buffer[64] = {};
    DWORD size = 0;
    const bool read = ::GetTokenInformation(token, TokenIntegrityLevel, buffer, sizeof buffer, &size);
    ::CloseHandle(token);
    if (!read)
        return -1;
    PSID sid = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buffer)->Label.Sid;
    return long(*::GetSidSubAuthority(sid, DWORD(*::GetSidSubAuthorityCount(sid) - 1)));
}
// True for a window of a program with higher rights than ours, which Windows does not let us move. A program
// of higher integrity refuses even the question: a refusal is the answer.
inline bool IsElevatedAboveUs(HWND Wnd) {
    DWORD processId = 0;
    if (!::GetWindowThreadProcessId(Wnd, &processId) || processId == ::GetCurrentProcessId())
        return false;
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    const long theirs = IntegrityLevel(process);
    const DWORD error = ::GetLastError();
    ::CloseHandle(process);
    if (theirs < 0)
        return error == ERROR_ACCESS_DENIED;
    return theirs > IntegrityLevel(::GetCurrentProcess());
}

inline bool IsWindowAlive(TWindowHandle Window) {
    return ::IsWindow(WndFromHandle(Window)) != FALSE;
}
// Shown with the command, then raised to the top of its band. Another thread's window gets both requests
// queued: one that answers a probe may still spend seconds over the move itself, or hang right after it.
inline void ShowAndRaise(TWindowHandle Window, int Command) {
    HWND wnd = WndFromHandle(Window);
    if (OnThisThread(wnd)) {
        ::ShowWindow(wnd, Command);
        ::BringWindowToTop(wnd);
        return;
    }
    ::ShowWindowAsync(wnd, Command);
    ::SetWindowPos(wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_ASYNCWINDOWPOS);
}
inline void SetForeground(TWindowHandle Window) {
    ::SetForegroundWindow(WndFromHandle(Window));
}
inline void SetActive(TWindowHandle Window) {
    ::SetActiveWindow(WndFromHandle(Window));
}
// Queues the close request for the window's own thread and returns at once.
inline void RequestClose(TWindowHandle Window) {
    ::PostMessageW(WndFromHandle(Window), WM_CLOSE, 0, 0);
}
inline TWindowHandle ForegroundWindow() {
    return HandleFromWnd(::GetForegroundWindow());
}
} // namespace wm
