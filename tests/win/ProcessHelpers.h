// Starting the real program (or another test program) as a separate process and finding its windows.
#pragma once
#include "Launch.h"
#include <windows.h>
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

inline std::wstring WindowText(HWND Wnd) {
    wchar_t buffer[1024] = {};
    ::GetWindowTextW(Wnd, buffer, 1024);
    return buffer;
}

class TChildProcess {
  public:
    explicit TChildProcess(const std::wstring& Exe, const std::vector<std::wstring>& Arguments = {})
        : FProcess(TProcess::Start(Exe, Arguments)) {
        if (!FProcess)
            ADD_FAILURE() << "cannot start the program, error " << ::GetLastError();
    }
    // A test that failed half-way must not leave the program running into the next one.
    ~TChildProcess() { FProcess.Terminate(99, 0); }

    DWORD Id() const { return FProcess.Id(); }
    HANDLE Process() const { return FProcess.Handle(); }

    // The first visible top-level window of this process whose title starts with the prefix.
    HWND FindWindowByPrefix(const std::wstring& Prefix) const {
        struct Search {
            DWORD Pid;
            const std::wstring* Prefix;
            HWND Found;
        } search{FProcess.Id(), &Prefix, nullptr};
        ::EnumWindows(
            [](HWND w, LPARAM p) -> BOOL {
                auto* s = reinterpret_cast<Search*>(p);
                DWORD pid = 0;
                ::GetWindowThreadProcessId(w, &pid);
                if (pid == s->Pid && ::IsWindowVisible(w) && WindowText(w).rfind(*s->Prefix, 0) == 0) {
                    s->Found = w;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.Found;
    }

    HWND WaitForWindow(const std::wstring& Prefix, DWORD TimeoutMs) const {
        DWORD start = ::GetTickCount();
        while (::GetTickCount() - start < TimeoutMs) {
            if (HWND w = FindWindowByPrefix(Prefix))
                return w;
            if (FProcess.Wait(50))
                return nullptr;
        }
        return nullptr;
    }

    // The exit code, or STILL_ACTIVE when it did not end in time.
    DWORD Wait(DWORD TimeoutMs) const {
        return FProcess.Wait(TimeoutMs) ? FProcess.ExitCode() : STILL_ACTIVE;
    }

  private:
    TProcess FProcess;
};

// Other processes answer on their own schedule, so a test polls until the condition holds or the time is up.
inline bool WaitFor(const std::function<bool()>& Condition, DWORD TimeoutMs = 5000) {
    for (DWORD start = ::GetTickCount(); !Condition(); ::Sleep(20))
        if (::GetTickCount() - start > TimeoutMs)
            return false;
    return true;
}

inline constexpr wchar_t KestrowTitle[] = L"Tavrik窗口置顶";
// The pin button's captions, which the list menu's pin command shares: the offer to pin, the offer to unpin.
inline constexpr wchar_t Pin[] = L"置顶(&T)";
inline constexpr wchar_t Unpin[] = L"还原(&T)";

// The program's main window once it shows (a cold Wine start can take seconds), or null if it never does.
inline HWND WaitForMainWindow(const TChildProcess& Program) {
    return Program.WaitForWindow(KestrowTitle, 20000);
}

// A child window of the given class, and with the given text unless Text is null.
inline HWND ChildWithClassAndText(HWND Parent, const wchar_t* Class, const wchar_t* Text) {
    for (HWND child = nullptr; (child = ::FindWindowExW(Parent, child, Class, nullptr)) != nullptr;)
        if (!Text || WindowText(child) == Text)
            return child;
    return nullptr;
}

// The line of a list box of any process that reads exactly the text; -1 when there is none.
inline int ListLineOf(HWND List, const std::wstring& Text) {
    int count = int(::SendMessageW(List, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t line[512] = {};
        if (::SendMessageW(List, LB_GETTEXTLEN, WPARAM(i), 0) < 511)
            ::SendMessageW(List, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(line));
        if (Text == line)
            return i;
    }
    return -1;
}

// Selects a line of the main window's list, of any process, as a user's click does: the selection moves, then
// the list box tells the window.
inline void ClickListLine(HWND Main, HWND List, int Line) {
    ::SendMessageW(List, LB_SETCURSEL, WPARAM(Line), 0);
    ::SendMessageW(Main, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(List), LBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(List));
}

// Synthesised input, as a user's: a mouse event, at a place on the primary screen when it moves the pointer.
inline void SendMouse(DWORD Flags, POINT At = {}) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = Flags;
    if (Flags & MOUSEEVENTF_MOVE) {
        // Absolute coordinates run from 0 to 65535 across the primary screen.
        in.mi.dx = LONG(At.x * 65536 / ::GetSystemMetrics(SM_CXSCREEN) + 1);
        in.mi.dy = LONG(At.y * 65536 / ::GetSystemMetrics(SM_CYSCREEN) + 1);
        in.mi.dwFlags |= MOUSEEVENTF_ABSOLUTE;
    }
    ::SendInput(1, &in, sizeof in);
}

// A key pressed and let go.
inline void SendKey(WORD Key) {
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = Key;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, in, sizeof(INPUT));
}
