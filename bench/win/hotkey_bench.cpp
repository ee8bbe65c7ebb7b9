// Hot-key benchmark: the time from F8 going down (SendInput) to WS_EX_TOPMOST set on, or cleared from, the
// foreground window of another process; Kestrow.exe against a floor that only registers the key and calls
// SetWindowPos, the two started in turn, round by round. Then what a target that stopped answering costs the
// band change Kestrow ships.
//   hotkey_bench <Kestrow.exe> <floor.exe> [rounds, default 20] [pin and unpin presses per round, default 4]
//                [floor asking Kestrow's questions.exe] [earlier Kestrow.exe], each timed in the same rounds
//                for the ratio to it
//   hotkey_bench --target      the window that is pinned, in a process of its own
#include "ShownWindow.h"
#include "OtherWindows.h"
#include <shellapi.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <thread>
#include <vector>

namespace {
const wchar_t TargetClass[] = L"KestrowHotKeyTarget";

double CounterMs(LONGLONG Counts) {
    static const double PerMs = [] {
        LARGE_INTEGER freq;
        ::QueryPerformanceFrequency(&freq);
        return double(freq.QuadPart) / 1000.0;
    }();
    return double(Counts) / PerMs;
}

double NowMs() {
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return CounterMs(now.QuadPart);
}

double Median(std::vector<double> Values) {
    if (Values.empty())
        return 0;
    std::sort(Values.begin(), Values.end());
    const size_t n = Values.size();
    return n % 2 ? Values[n / 2] : (Values[n / 2 - 1] + Values[n / 2]) / 2;
}

double Ratio(double A, double B) {
    return B > 0 ? A / B : 0;
}

// The target notes the moment its band changes: the performance counter is the same in every process, and
// waiting on an event leaves the machine's two cores to the programs measured, where polling the band from
// here would take one of them.
const wchar_t BandTimeName[] = L"KestrowHotKeyBenchBandTime";
const wchar_t BandChangedName[] = L"KestrowHotKeyBenchBandChanged";
struct TBandTime {
    LONGLONG Counter;
    LONG Topmost;
};
TBandTime* SharedBandTime() {
    HANDLE mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(TBandTime),
                                          BandTimeName);
    return mapping ? static_cast<TBandTime*>(::MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
}
HANDLE BandChangedEvent() {
    return ::CreateEventW(nullptr, FALSE, FALSE, BandChangedName);
}

TBandTime* TargetBandTime = nullptr;
HANDLE TargetBandChanged = nullptr;

LRESULT CALLBACK TargetProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_WINDOWPOSCHANGED) {
        const LONG topmost = InTopmostBand(Wnd);
        if (topmost != TargetBandTime->Topmost) {
            LARGE_INTEGER now;
            ::QueryPerformanceCounter(&now);
            TargetBandTime->Counter = now.QuadPart;
            TargetBandTime->Topmost = topmost;
            ::SetEvent(TargetBandChanged);
        }
    }
    return ::DefWindowProcW(Wnd, Msg, WParam, LParam);
}

int RunTarget(HINSTANCE Instance) {
    TargetBandTime = SharedBandTime();
    TargetBandChanged = BandChangedEvent();
    if (!TargetBandTime || !TargetBandChanged)
        return 1;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = TargetProc;
    wc.hInstance = Instance;
    wc.hbrBackground = ::GetSysColorBrush(COLOR_WINDOW);
    wc.lpszClassName = TargetClass;
    ::RegisterClassExW(&wc);
    // Owns no window: under Wine an owner's band does not follow SetWindowPos.
    HWND wnd = ::CreateWindowExW(0, TargetClass, L"Hot-key target", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400,
                                 300, 320, 200, nullptr, nullptr, Instance, nullptr);
    if (!wnd)
        return 1;
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0)
        ::DispatchMessageW(&msg);
    return 0;
}

void PressF8(bool Down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = VK_F8;
    input.ki.dwFlags = Down ? 0 : KEYEVENTF_KEYUP;
    ::SendInput(1, &input, sizeof input);
}

struct TSeries {
    const wchar_t* Exe;
    std::vector<double> Pin, Unpin;
    int Failures = 0;
};

// One start of the program: it comes up, the target is made the foreground window again, and each press is
// timed once the program has finished with the one before.
void RunRound(TSeries& Series, HWND Target, int Pairs, const TBandTime* BandTime, HANDLE BandChanged) {
    TProcess program = StartProcess("hotkey_bench", Series.Exe);
    if (!program) {
        ++Series.Failures;
        return;
    }
    HWND shown = nullptr;
    for (const double start = NowMs(); !shown && NowMs() - start < 20000; ::Sleep(5))
        shown = ShownWindowOf(program.Id());
    // The hot key is registered before the window is shown; a message that comes back means the program's
    // thread is in its loop.
    if (!shown || !Answers(shown)) {
        std::fprintf(stderr, "hotkey_bench: %ls showed no window\n", Series.Exe);
        ++Series.Failures;
        EndProcess(program, shown);
        return;
    }
    for (int attempt = 0; attempt < 100 && ::GetForegroundWindow() != Target; ++attempt) {
        ::SetForegroundWindow(Target);
        ::Sleep(10);
    }
    ::Sleep(50);
    for (int i = 0; i < 2 * Pairs; ++i) {
        const bool pin = i % 2 == 0;
        ::ResetEvent(BandChanged);
        LARGE_INTEGER start;
        ::QueryPerformanceCounter(&start);
        PressF8(true);
        const bool seen = ::WaitForSingleObject(BandChanged, 2000) == WAIT_OBJECT_0 &&
                          BandTime->Topmost == LONG(pin) && InTopmostBand(Target) == pin;
        const double ms = CounterMs(BandTime->Counter - start.QuadPart);
        PressF8(false);
        // Whatever the program does after the band change is over before the next press.
        Answers(shown);
        ::Sleep(20);
        if (!seen) {
            std::fprintf(stderr, "hotkey_bench: %ls did not %s the target\n", Series.Exe,
                         pin ? "pin" : "unpin");
            ++Series.Failures;
            break;
        }
        (pin ? Series.Pin : Series.Unpin).push_back(ms);
    }
    EndProcess(program, shown);
    // The target leaves every round unpinned, whatever happened in it.
    if (InTopmostBand(Target))
        ::SetWindowPos(Target, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// The band request and the quick wait of the program's toggle, on the target while its thread is suspended:
// shorter than the five seconds after which the system calls a window hung, so only the program's own bound
// can save the caller. Once the target runs again, the band it shows must be the one asked for.
struct THungFigures {
    std::vector<double> Pin, Unpin;
    int Disagreements = 0; // band and result differ once the target answers again
};

THungFigures TimeHungTarget(HWND Target, int Runs) {
    THungFigures figures;
    HANDLE thread = ::OpenThread(THREAD_SUSPEND_RESUME, FALSE, ::GetWindowThreadProcessId(Target, nullptr));
    if (!thread)
        return figures;
    for (int i = 0; i < 2 * Runs; ++i) {
        const bool pin = i % 2 == 0;
        ::SuspendThread(thread);
        // A band change that waits for the target would wait for ever: the target's thread is resumed after a
        // second whatever happens here.
        std::thread watchdog([thread] {
            ::Sleep(1000);
            ::ResumeThread(thread);
        });
        const double start = NowMs();
        const bool done = OtherWindows::RequestBand(HandleFromWnd(Target), pin, true);
        OtherWindows::WaitForBand(HandleFromWnd(Target), pin, OtherWindows::QuickAnswerMs);
        (pin ? figures.Pin : figures.Unpin).push_back(NowMs() - start);
        watchdog.join();
        if (!WaitForBand(Target, pin, 2000) || !done)
            ++figures.Disagreements;
    }
    ::CloseHandle(thread);
    return figures;
}
} // namespace

int WINAPI wWinMain(HINSTANCE Instance, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argc > 1 && std::wcscmp(argv[1], L"--target") == 0)
        return RunTarget(Instance);
    if (argc < 3) {
        std::fprintf(stderr, "usage: hotkey_bench <Kestrow.exe> <floor.exe> [rounds] [pairs per round] "
                             "[floor asking Kestrow's questions.exe] [earlier Kestrow.exe]\n");
        return 2;
    }
    const int rounds = argc > 3 ? std::max(1, _wtoi(argv[3])) : 20;
    const int pairs = argc > 4 ? std::max(1, _wtoi(argv[4])) : 4;
    // Kestrow, the floor and, when given, the floor that asks Kestrow's questions and an earlier build of
    // Kestrow.
    std::vector<TSeries> programs{{argv[1], {}, {}}, {argv[2], {}, {}}};
    const char* names[] = {"Kestrow", "floor", "same questions", "earlier Kestrow"};
    for (int k = 5; k < std::min(argc, 7); ++k)
        programs.push_back({argv[k], {}, {}});

    const TBandTime* bandTime = SharedBandTime();
    const HANDLE bandChanged = BandChangedEvent();
    if (!bandTime || !bandChanged)
        return 1;
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    TProcess target = StartProcess("hotkey_bench", self, {L"--target"});
    if (!target)
        return 1;
    HWND targetWnd = nullptr;
    for (const double start = NowMs(); !targetWnd && NowMs() - start < 10000; ::Sleep(5))
        targetWnd = ::FindWindowW(TargetClass, nullptr);
    if (!targetWnd || !Answers(targetWnd)) {
        std::fprintf(stderr, "hotkey_bench: the target window did not appear\n");
        EndProcess(target, targetWnd);
        return 1;
    }

    // The first start of each pays for loading what later starts find loaded; its presses are not counted.
    for (const TSeries& program : programs) {
        TSeries warm{program.Exe, {}, {}};
        RunRound(warm, targetWnd, 1, bandTime, bandChanged);
    }
    for (int i = 0; i < rounds; ++i)
        // Turning the order each round keeps a trend (a neighbour's build, a warming cache) off one side.
        for (size_t k = 0; k < programs.size(); ++k)
            RunRound(programs[(size_t(i) + k) % programs.size()], targetWnd, pairs, bandTime, bandChanged);
    const THungFigures hung = TimeHungTarget(targetWnd, 3);
    EndProcess(target, targetWnd);

    const TSeries& app = programs[0];
    const TSeries& floor = programs[1];
    const double appPin = Median(app.Pin), floorPin = Median(floor.Pin);
    const double appUnpin = Median(app.Unpin), floorUnpin = Median(floor.Unpin);
    const double hungPin = hung.Pin.empty() ? 0 : *std::max_element(hung.Pin.begin(), hung.Pin.end());
    const double hungUnpin = hung.Unpin.empty() ? 0 : *std::max_element(hung.Unpin.begin(), hung.Unpin.end());
    std::printf("F8 to the band of another process's foreground window, %zu presses each way and program, "
                "alternated\nround by round (min / median / max, ms; ratios of the medians)\n",
                app.Pin.size());
    for (const bool pin : {true, false}) {
        for (size_t k = 0; k < programs.size(); ++k) {
            const std::vector<double>& times = pin ? programs[k].Pin : programs[k].Unpin;
            const double median = Median(times);
            std::printf("%-6s %-16s %7.2f %7.2f %7.2f   / floor %5.2f", pin ? "pin" : "unpin", names[k],
                        times.empty() ? 0 : *std::min_element(times.begin(), times.end()), median,
                        times.empty() ? 0 : *std::max_element(times.begin(), times.end()),
                        Ratio(median, Median(pin ? floor.Pin : floor.Unpin)));
            for (size_t other = 2; other < programs.size(); ++other)
                std::printf("   / %s %5.2f", other == 2 ? "same questions" : "earlier",
                            Ratio(median, Median(pin ? programs[other].Pin : programs[other].Unpin)));
            std::printf("\n");
        }
    }
    std::printf("Band request and quick wait on a suspended target (worst of %zu): pin %.1f ms, unpin %.1f "
                "ms; result and band disagreed %d times\n",
                hung.Pin.size(), hungPin, hungUnpin, hung.Disagreements);
    int failures = 0;
    for (const TSeries& program : programs)
        failures += program.Failures;
    std::printf("Failed presses or starts: %d\n", failures);
    const bool pinMet = Ratio(appPin, floorPin) <= 1.05, unpinMet = Ratio(appUnpin, floorUnpin) <= 1.05;
    const bool hungMet = !hung.Pin.empty() && hungPin <= 105 && hungUnpin <= 105;
    std::printf("Goals: pin %s, unpin %s (<= 1.05 x floor); hung target %s (<= 100 ms, 5 ms timer slack)\n",
                pinMet ? "met" : "missed", unpinMet ? "met" : "missed", hungMet ? "met" : "missed");
    if (programs.size() > 2) {
        // What the rules cost is the floor's questions; anything beyond them is the program's own.
        const bool pinAsFloor = Ratio(appPin, Median(programs[2].Pin)) <= 1.05;
        const bool unpinAsFloor = Ratio(appUnpin, Median(programs[2].Unpin)) <= 1.05;
        std::printf("Against the floor asking the same questions: pin %s, unpin %s (<= 1.05 x)\n",
                    pinAsFloor ? "met" : "missed", unpinAsFloor ? "met" : "missed");
    }
    ::LocalFree(argv);
    return failures ? 1 : 0;
}
