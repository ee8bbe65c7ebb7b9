// Start-up benchmark: runs Kestrow.exe and a bare one-window program (the floor) in turn and prints, for
// each, the median time from CreateProcess to "main window shown and idle", the median peak working set, and
// the size of the exe; then the ratios to the floor.
//   startup_bench <Kestrow.exe> <floor.exe> [runs, default 10]
#include "ShownWindow.h"
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct TRunFigures {
    bool Ok;
    double Ms;         // CreateProcess to shown and idle
    SIZE_T PeakWs;     // peak working set while shown
    LRESULT ListLines; // lines of the first list box at that moment, or -1 without one
};

double MsSince(LARGE_INTEGER start) {
    LARGE_INTEGER now, freq;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&freq);
    return double(now.QuadPart - start.QuadPart) * 1000.0 / double(freq.QuadPart);
}

TRunFigures RunOnce(const wchar_t* exe) {
    TRunFigures fig{false, 0, 0, -1};
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    const TProcess process = TProcess::Start(exe);
    if (!process) {
        std::fprintf(stderr, "startup_bench: cannot start %ls (error %lu)\n", exe, GetLastError());
        return fig;
    }
    HWND shown = nullptr;
    while (!shown && MsSince(start) < 20000) {
        shown = ShownWindowOf(process.Id());
        if (!shown && process.Wait(1))
            break;
    }
    if (shown) {
        WaitForInputIdle(process.Handle(), 10000);
        // WaitForInputIdle reports the first idle moment only; a sent message that comes back proves the
        // thread is in its message loop now, past anything the show started.
        DWORD_PTR ignored;
        if (SendMessageTimeoutW(shown, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored)) {
            fig.Ms = MsSince(start);
            fig.Ok = true;
        }
        PROCESS_MEMORY_COUNTERS mem{};
        if (GetProcessMemoryInfo(process.Handle(), &mem, sizeof mem))
            fig.PeakWs = mem.PeakWorkingSetSize;
        if (HWND list = FindWindowExW(shown, nullptr, L"ListBox", nullptr))
            fig.ListLines = SendMessageW(list, LB_GETCOUNT, 0, 0);
        PostMessageW(shown, WM_CLOSE, 0, 0);
    } else {
        std::fprintf(stderr, "startup_bench: %ls showed no main window\n", exe);
    }
    if (!process.Wait(10000)) {
        std::fprintf(stderr, "startup_bench: %ls did not close; ended it\n", exe);
        process.Terminate(1, 5000);
        fig.Ok = false;
    } else if (const DWORD exitCode = process.ExitCode(); exitCode != 0) {
        std::fprintf(stderr, "startup_bench: %ls exited with %lu\n", exe, exitCode);
        fig.Ok = false;
    }
    return fig;
}

template <class T> double Median(std::vector<T> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? double(v[n / 2]) : (double(v[n / 2 - 1]) + double(v[n / 2])) / 2;
}

struct TSeries {
    const wchar_t* Exe;
    std::vector<double> Ms;
    std::vector<SIZE_T> PeakWs;
    LRESULT ListLines = -1;
    int Failures = 0;

    void Add(const TRunFigures& f) {
        if (!f.Ok) {
            ++Failures;
            return;
        }
        Ms.push_back(f.Ms);
        PeakWs.push_back(f.PeakWs);
        ListLines = f.ListLines;
    }
};

unsigned long long FileSize(const wchar_t* path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data))
        return 0;
    return (unsigned long long)data.nFileSizeHigh << 32 | data.nFileSizeLow;
}

struct TListedWindows {
    int Count;
    HANDLE Shown;
};

// The windows Kestrow lists; their thread answers the messages Kestrow sends while it fills the list.
DWORD WINAPI ShowListedWindows(void* param) {
    auto* args = static_cast<TListedWindows*>(param);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    wc.lpszClassName = L"StartupBenchListed";
    RegisterClassExW(&wc);
    for (int i = 0; i < args->Count; ++i) {
        wchar_t title[64];
        swprintf(title, 64, L"Listed window %d", i + 1);
        HWND h = CreateWindowExW(0, wc.lpszClassName, title, WS_OVERLAPPEDWINDOW, 500 + 20 * i, 300 + 20 * i,
                                 300, 200, nullptr, nullptr, wc.hInstance, nullptr);
        ShowWindow(h, SW_SHOWNOACTIVATE);
    }
    SetEvent(args->Shown);
    delete args;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    return 0;
}

double Ratio(double a, double b) {
    return b > 0 ? a / b : 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_bench <Kestrow.exe> <floor.exe> [runs]\n");
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, _wtoi(argv[3])) : 10;
    TSeries app{argv[1], {}, {}}, floor{argv[2], {}, {}};
    const int windows = argc > 4 ? std::max(0, _wtoi(argv[4])) : 8;
    HANDLE shown = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    CloseHandle(CreateThread(nullptr, 0, ShowListedWindows, new TListedWindows{windows, shown}, 0, nullptr));
    WaitForSingleObject(shown, 10000);
    CloseHandle(shown);
    // The first start of each pays for loading Wine's DLLs and the desktop; a user's second start does not.
    RunOnce(app.Exe);
    RunOnce(floor.Exe);
    for (int i = 0; i < runs; ++i) {
        // Swapping the order each round keeps a trend (a neighbour's build, a warming cache) off one side.
        TSeries& first = i % 2 ? floor : app;
        TSeries& second = i % 2 ? app : floor;
        first.Add(RunOnce(first.Exe));
        second.Add(RunOnce(second.Exe));
    }

    const double appMs = Median(app.Ms), floorMs = Median(floor.Ms);
    const double appWs = Median(app.PeakWs) / 1024, floorWs = Median(floor.PeakWs) / 1024;
    const auto appSize = double(FileSize(app.Exe)), floorSize = double(FileSize(floor.Exe));
    std::printf("Start-up, %d alternating runs each (medians; ratio = Kestrow / floor)\n", runs);
    std::printf("%-34s %12s %12s %8s\n", "", "Kestrow", "floor", "ratio");
    std::printf("%-34s %12.1f %12.1f %8.2f\n", "start to shown and idle, ms", appMs, floorMs,
                Ratio(appMs, floorMs));
    std::printf("%-34s %12.0f %12.0f %8.2f\n", "peak working set, KiB", appWs, floorWs,
                Ratio(appWs, floorWs));
    std::printf("%-34s %12.0f %12.0f %8.2f\n", "exe size, bytes", appSize, floorSize,
                Ratio(appSize, floorSize));
    std::printf("Kestrow's list held %ld lines when idle; failed runs: Kestrow %d, floor %d\n",
                long(app.ListLines), app.Failures, floor.Failures);
    std::printf("Goals: time %s (<= 1.2 x floor), memory %s (<= 1.2 x floor), exe %s (<= 200 KB)\n",
                Ratio(appMs, floorMs) <= 1.2 ? "met" : "missed",
                Ratio(appWs, floorWs) <= 1.2 ? "met" : "missed", appSize <= 200 * 1024 ? "met" : "missed");
    return app.Failures || floor.Failures ? 1 : 0;
}
