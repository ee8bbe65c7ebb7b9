// Starting a program, finding its main window from outside and ending it, for the benchmarks that start
// programs and time them.
#pragma once
#include "Band.h"
#include "Launch.h"
#include <windows.h>
#include <cstdio>
#include <string>
#include <vector>

// The visible, captioned top-level window of the process, or null. Kestrow's tray window is a hidden pop-up;
// its main window, like a floor's, is shown with a caption.
inline HWND ShownWindowOf(DWORD ProcessId) {
    struct TFind {
        DWORD Pid;
        HWND Found;
    } find{ProcessId, nullptr};
    ::EnumWindows(
        [](HWND Wnd, LPARAM Param) -> BOOL {
            auto* f = reinterpret_cast<TFind*>(Param);
            DWORD pid = 0;
            ::GetWindowThreadProcessId(Wnd, &pid);
            if (pid != f->Pid || !::IsWindowVisible(Wnd) ||
                (::GetWindowLongW(Wnd, GWL_STYLE) & WS_CAPTION) != WS_CAPTION)
                return TRUE;
            f->Found = Wnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.Found;
}

// True when the window's thread answers within five seconds.
inline bool Answers(HWND Wnd) {
    DWORD_PTR ignored;
    return ::SendMessageTimeoutW(Wnd, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored) != 0;
}

// Starts the program with the arguments; says why on standard error when it cannot, naming the benchmark.
inline TProcess StartProcess(const char* Benchmark, const wchar_t* Exe,
                             const std::vector<std::wstring>& Arguments = {}) {
    TProcess process = TProcess::Start(Exe, Arguments);
    if (!process)
        std::fprintf(stderr, "%s: cannot start %ls (error %lu)\n", Benchmark, Exe, ::GetLastError());
    return process;
}

// Asks the program to close through its main window, if it has one, and ends it if it has not gone within ten
// seconds. Its handles go with it.
inline void EndProcess(TProcess& Process, HWND Main) {
    if (Main)
        ::PostMessageW(Main, WM_CLOSE, 0, 0);
    if (!Process.Wait(10000))
        Process.Terminate(1, 5000);
    Process = TProcess();
}

// Polls the band from here, as any other program would see it, with a short pause between reads; false when
// the window has not taken it within the time.
inline bool WaitForBand(HWND Wnd, bool Topmost, double TimeoutMs) {
    LARGE_INTEGER start, now, frequency;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&start);
    while (InTopmostBand(Wnd) != Topmost) {
        ::QueryPerformanceCounter(&now);
        if (double(now.QuadPart - start.QuadPart) * 1000.0 / double(frequency.QuadPart) > TimeoutMs)
            return false;
        ::Sleep(1);
    }
    return true;
}
