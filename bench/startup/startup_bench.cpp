// Start-up benchmark: runs Kestrow.exe and a bare one-window program that also serves F8 (the floor) in turn,
// and, when given, an earlier Kestrow.exe in the same rounds; prints for each the time from CreateProcess to
// "main window shown and idle", the time from CreateProcess to the first F8 served (F8 pressed every few
// milliseconds from the start, until a window's band changes), the working set and private bytes once shown
// and idle, the peak working set and the size of the exe (min / median / max); then the ratios of the
// medians to the floor and to the earlier build.
//   startup_bench <Kestrow.exe> <floor.exe> [runs, default 10] [listed windows, default 8] [earlier.exe]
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
    SIZE_T Ws;         // working set once shown and idle
    SIZE_T Private;    // private bytes once shown and idle
    LRESULT ListLines; // lines of the first list box at that moment, or -1 without one
};

double MsSince(LARGE_INTEGER start) {
    LARGE_INTEGER now, freq;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&freq);
    return double(now.QuadPart - start.QuadPart) * 1000.0 / double(freq.QuadPart);
}

TRunFigures RunOnce(const wchar_t* exe) {
    TRunFigures fig{false, 0, 0, 0, 0, -1};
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
        PROCESS_MEMORY_COUNTERS_EX mem{};
        if (GetProcessMemoryInfo(process.Handle(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&mem),
                                 sizeof mem)) {
            fig.PeakWs = mem.PeakWorkingSetSize;
            fig.Ws = mem.WorkingSetSize;
            // What Windows calls the commit charge: PrivateUsage, which Wine leaves 0, is the same figure.
            fig.Private = mem.PagefileUsage;
        }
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
    explicit TSeries(const wchar_t* Program) : Exe(Program) {}
    const wchar_t* Exe;
    std::vector<double> Ms, F8Ms, PeakWs, Ws, Private;
    LRESULT ListLines = -1;
    int Failures = 0;

    void Add(const TRunFigures& f) {
        if (!f.Ok) {
            ++Failures;
            return;
        }
        Ms.push_back(f.Ms);
        PeakWs.push_back(double(f.PeakWs) / 1024);
        Ws.push_back(double(f.Ws) / 1024);
        Private.push_back(double(f.Private) / 1024);
        ListLines = f.ListLines;
    }
    void AddF8(double Ms) {
        if (Ms < 0)
            ++Failures;
        else
            F8Ms.push_back(Ms);
    }
};

// The window F8 is pressed over, in the foreground when the program starts.
HWND F8Target = nullptr;

void PressF8() {
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = VK_F8;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
}

// CreateProcess to the first F8 the program serves: F8 is pressed every 5 ms from the start, over the target
// in front, until the target or the program's own window (in front once shown) changes band. -1 on failure.
double FirstF8Served(const wchar_t* exe) {
    for (int attempt = 0; attempt < 100 && GetForegroundWindow() != F8Target; ++attempt) {
        SetForegroundWindow(F8Target);
        Sleep(10);
    }
    SetWindowPos(F8Target, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    const TProcess process = TProcess::Start(exe);
    if (!process)
        return -1;
    double served = -1;
    HWND shown = nullptr;
    double pressedAt = -10;
    while (served < 0 && MsSince(start) < 20000 && !process.Wait(0)) {
        if (!shown)
            shown = ShownWindowOf(process.Id());
        if (InTopmostBand(F8Target) || (shown && InTopmostBand(shown))) {
            served = MsSince(start);
            break;
        }
        if (MsSince(start) - pressedAt >= 5) {
            PressF8();
            pressedAt = MsSince(start);
        }
        Sleep(1);
    }
    SetWindowPos(F8Target, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    for (int i = 0; i < 2000 && !shown; i += 5, Sleep(5))
        shown = ShownWindowOf(process.Id());
    if (shown)
        PostMessageW(shown, WM_CLOSE, 0, 0);
    if (!process.Wait(10000))
        process.Terminate(1, 5000);
    return served;
}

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

struct TFigure {
    double Min, Median, Max;
};
TFigure Figure(const std::vector<double>& Values) {
    if (Values.empty())
        return {0, 0, 0};
    return {*std::min_element(Values.begin(), Values.end()), Median(Values),
            *std::max_element(Values.begin(), Values.end())};
}

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(
            stderr, "usage: startup_bench <Kestrow.exe> <floor.exe> [runs] [listed windows] [earlier.exe]\n");
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, _wtoi(argv[3])) : 10;
    const int windows = argc > 4 ? std::max(0, _wtoi(argv[4])) : 8;
    std::vector<TSeries> programs{TSeries(argv[1]), TSeries(argv[2])};
    if (argc > 5)
        programs.emplace_back(argv[5]);
    HANDLE shown = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    CloseHandle(CreateThread(nullptr, 0, ShowListedWindows, new TListedWindows{windows, shown}, 0, nullptr));
    WaitForSingleObject(shown, 10000);
    CloseHandle(shown);
    F8Target = FindWindowW(L"StartupBenchListed", L"Listed window 1");
    // The first start of each pays for loading Wine's DLLs and the desktop; a user's second start does not.
    for (const TSeries& program : programs)
        RunOnce(program.Exe);
    for (int i = 0; i < runs; ++i) {
        // Turning the order each round keeps a trend (a neighbour's build, a warming cache) off one side.
        for (size_t k = 0; k < programs.size(); ++k) {
            TSeries& program = programs[(size_t(i) + k) % programs.size()];
            program.Add(RunOnce(program.Exe));
            program.AddF8(FirstF8Served(program.Exe));
        }
    }

    const char* names[] = {"Kestrow", "floor", "earlier Kestrow"};
    std::printf("Start-up, %d runs each, alternated (min / median / max; ratios of the medians)\n", runs);
    const struct {
        const char* Name;
        std::vector<double> TSeries::*Values;
    } rows[] = {
        {"start to shown and idle, ms", &TSeries::Ms}, {"start to first F8 served, ms", &TSeries::F8Ms},
        {"working set when idle, KiB", &TSeries::Ws},  {"private bytes when idle, KiB", &TSeries::Private},
        {"peak working set, KiB", &TSeries::PeakWs},
    };
    for (const auto& row : rows) {
        std::printf("%s\n", row.Name);
        const double floorMedian = Median(programs[1].*row.Values);
        for (size_t k = 0; k < programs.size(); ++k) {
            const TFigure f = Figure(programs[k].*row.Values);
            std::printf("  %-16s %9.1f %9.1f %9.1f   / floor %5.2f", names[k], f.Min, f.Median, f.Max,
                        Ratio(f.Median, floorMedian));
            if (programs.size() > 2)
                std::printf("   / earlier %5.2f", Ratio(f.Median, Median(programs[2].*row.Values)));
            std::printf("\n");
        }
    }
    std::printf("exe size, bytes:");
    for (size_t k = 0; k < programs.size(); ++k)
        std::printf(" %s %llu;", names[k], FileSize(programs[k].Exe));
    std::printf("\n");
    int failures = 0;
    for (const TSeries& program : programs)
        failures += program.Failures;
    std::printf("Kestrow's list held %ld lines when idle; failed runs: %d\n", long(programs[0].ListLines),
                failures);
    const double timeRatio = Ratio(Median(programs[0].Ms), Median(programs[1].Ms));
    const double memoryRatio = Ratio(Median(programs[0].PeakWs), Median(programs[1].PeakWs));
    std::printf("Goals: time %s (<= 1.2 x floor), memory %s (<= 1.2 x floor), exe %s (<= 200 KB)\n",
                timeRatio <= 1.2 ? "met" : "missed", memoryRatio <= 1.2 ? "met" : "missed",
                FileSize(programs[0].Exe) <= 200 * 1024 ? "met" : "missed");
    return failures ? 1 : 0;
}
