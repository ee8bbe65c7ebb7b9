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
// How long a toggle waits for a window of another thread to show the band it asked for. A window that takes
// longer is not judged by it: the keeper confirms or gives up the request later.
constexpr UINT QuickAnswerMs = 100;

// True for a window of the calling thread: a message to it is a plain call, with nothing to wait for.
inline bool OnThisThread(HWND Wnd) {
    return ::GetWindowThreadProcessId(Wnd, nullptr) == ::GetCurrentThreadId();
}

// The probe of a window of another thread: true when that thread comes past it within QuickAnswerMs. A window
// the system already knows to be hung fails at once. It tells that the thread runs, never that a request
// queued before it has landed. Messages other threads send to this one run handlers of ours during the wait.
inline bool OtherThreadAnswers(HWND Wnd) {
    DWORD_PTR ignored = 0;
    return ::SendMessageTimeoutW(Wnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, QuickAnswerMs, &ignored) != 0;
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

// Asks for the topmost band (HWND_TOPMOST) or the normal band (HWND_NOTOPMOST), position and size kept.
// Another thread's window always gets the request queued (SWP_ASYNCWINDOWPOS): a busy or hung one moves when
// its thread runs again and cannot hold the caller, and the answer says only whether the request was
// accepted, never that it has landed. A window of this thread moves inside the call. Without Activate the
// window keeps its place in the activation order: putting a pin back must not take the user's focus. False
// when the window manager refuses the request at once (GetLastError tells why: ERROR_ACCESS_DENIED for a
// window of a program with higher rights).
inline bool RequestBand(TWindowHandle Window, bool Topmost, bool Activate) {
    // The flag queues the request only for another thread's window, so the one call serves both.
    const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_ASYNCWINDOWPOS | (Activate ? 0u : UINT(SWP_NOACTIVATE));
    return ::SetWindowPos(WndFromHandle(Window), Topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                          flags) != FALSE;
}
// Sends the window a message that does nothing, without waiting: Answered runs on this thread, inside its
// message loop, once the window's thread has handled the message. A thread that handles sent messages before
// its queue (Windows) answers ahead of a request queued before the probe, so an answer tells that the thread
// runs, not that the request has landed.
inline bool Probe(TWindowHandle Window, SENDASYNCPROC Answered, ULONG_PTR Data) {
    return ::SendMessageCallbackW(WndFromHandle(Window), WM_NULL, 0, 0, Answered, Data) != FALSE;
}
// The window at the root of the window's chain of owners: the window itself when it has no owner; 0 for a
// handle that is no window.
inline TWindowHandle RootOwner(TWindowHandle Window) {
    return HandleFromWnd(::GetAncestor(WndFromHandle(Window), GA_ROOTOWNER));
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
// Query is DwmGetWindowAttribute's form, the system's unless a test names its own.
using TWindowAttributeQuery = HRESULT (*)(HWND Wnd, DWORD Attribute, void* Value, DWORD Size);
inline bool IsCloaked(HWND Wnd, TWindowAttributeQuery Query = dyn::DwmGetWindowAttribute) {
    constexpr DWORD dwmwaCloaked = 14; // DWMWA_CLOAKED, which older headers lack
    DWORD cloaked = 0;
    return SUCCEEDED(Query(Wnd, dwmwaCloaked, &cloaked, sizeof cloaked)) && cloaked != 0;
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
    // The window's program is allowed to take the foreground, which this one holds while the user works in
    // it: a window restored from the taskbar is activated instead of flashing its button.
    DWORD process = 0;
    ::GetWindowThreadProcessId(wnd, &process);
    if (process)
        dyn::AllowSetForegroundWindow(process);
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
