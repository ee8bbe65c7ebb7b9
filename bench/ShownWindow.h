// Starting a program, finding its main window from outside and ending it, for the benchmarks that start
// programs and time them.
#pragma once
#include <windows.h>
#include <cstdio>
#include <cwchar>
#include <iterator>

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
inline bool StartProcess(const char* Benchmark, const wchar_t* Exe, const wchar_t* Arguments,
                         PROCESS_INFORMATION& Info) {
    wchar_t commandLine[2 * MAX_PATH];
    std::swprintf(commandLine, std::size(commandLine), L"\"%ls\" %ls", Exe, Arguments);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    if (::CreateProcessW(Exe, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &Info))
        return true;
    std::fprintf(stderr, "%s: cannot start %ls (error %lu)\n", Benchmark, Exe, ::GetLastError());
    return false;
}

// Asks the program to close through its main window, if it has one, and ends it if it has not gone within ten
// seconds.
inline void EndProcess(PROCESS_INFORMATION& Info, HWND Main) {
    if (Main)
        ::PostMessageW(Main, WM_CLOSE, 0, 0);
    if (::WaitForSingleObject(Info.hProcess, 10000) != WAIT_OBJECT_0) {
        ::TerminateProcess(Info.hProcess, 1);
        ::WaitForSingleObject(Info.hProcess, 5000);
    }
    ::CloseHandle(Info.hThread);
    ::CloseHandle(Info.hProcess);
}

inline bool InBand(HWND Wnd) {
    return (::GetWindowLongW(Wnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

// Polls the band from here, as any other program would see it, with a short pause between reads; false when
// the window has not taken it within the time.
inline bool WaitForBand(HWND Wnd, bool Topmost, double TimeoutMs) {
    LARGE_INTEGER start, now, frequency;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&start);
    while (InBand(Wnd) != Topmost) {
        ::QueryPerformanceCounter(&now);
        if (double(now.QuadPart - start.QuadPart) * 1000.0 / double(frequency.QuadPart) > TimeoutMs)
            return false;
        ::Sleep(1);
    }
    return true;
}
