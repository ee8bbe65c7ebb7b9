// Keeping benchmark: Kestrow.exe with five windows of another process pinned by F8. Prints the program's CPU
// time (GetProcessTimes) while nothing happens, without pins and with five, and the time from a pinned window
// leaving the topmost band to its return.
//   pinkeep_bench <Kestrow.exe> [seconds idle with five pinned, default 60] [seconds idle unpinned, 20]
//   pinkeep_bench --target      the five windows, in a process of their own
#include "ShownWindow.h"
#include <shellapi.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace {
const wchar_t TargetClass[] = L"KestrowKeepTarget";
constexpr int TargetCount = 5;

double NowMs() {
    LARGE_INTEGER now, freq;
    ::QueryPerformanceCounter(&now);
    ::QueryPerformanceFrequency(&freq);
    return double(now.QuadPart) * 1000.0 / double(freq.QuadPart);
}

double Median(std::vector<double> Values) {
    if (Values.empty())
        return 0;
    std::sort(Values.begin(), Values.end());
    const size_t n = Values.size();
    return n % 2 ? Values[n / 2] : (Values[n / 2 - 1] + Values[n / 2]) / 2;
}

int RunTarget(HINSTANCE Instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = Instance;
    wc.hbrBackground = ::GetSysColorBrush(COLOR_WINDOW);
    wc.lpszClassName = TargetClass;
    ::RegisterClassExW(&wc);
    // Own no windows: under Wine an owner's band does not follow SetWindowPos.
    for (int i = 0; i < TargetCount; ++i) {
        wchar_t title[32];
        std::swprintf(title, std::size(title), L"Keep target %d", i);
        if (!::CreateWindowExW(0, TargetClass, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300 + 40 * i,
                               200 + 30 * i, 320, 200, nullptr, nullptr, Instance, nullptr))
            return 1;
    }
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0)
        ::DispatchMessageW(&msg);
    return 0;
}

void PressF8() {
    INPUT input[2]{};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = VK_F8;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, input, sizeof(INPUT));
}

// User and kernel time of the process, in milliseconds.
double CpuMs(HANDLE Process) {
    FILETIME created, exited, kernel, user;
    if (!::GetProcessTimes(Process, &created, &exited, &kernel, &user))
        return 0;
    auto ms = [](FILETIME T) { return double(uint64_t(T.dwHighDateTime) << 32 | T.dwLowDateTime) / 10000.0; };
    return ms(kernel) + ms(user);
}

std::string ReadWholeFile(const std::wstring& Path) {
    std::string text;
    if (FILE* file = _wfopen(Path.c_str(), L"rb")) {
        char chunk[4096];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
            text.append(chunk, n);
        std::fclose(file);
    }
    return text;
}

// Under Wine, GetProcessTimes counts in the host's 10 ms ticks. The host's scheduler keeps the time on the
// CPU to the nanosecond (/proc/<pid>/schedstat, reached through drive Z:); the process is found by its
// command line, which names the exe by the path it was started from. -1 where there is no such file
// (Windows).
double HostRuntimeMs(const wchar_t* Exe) {
    std::wstring wanted = Exe;
    if (wanted.size() > 2 && wanted[1] == L':')
        wanted.erase(0, 2);
    std::replace(wanted.begin(), wanted.end(), L'\\', L'/');
    const std::string path(wanted.begin(), wanted.end());
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW(L"Z:\\proc\\*", &found);
    if (search == INVALID_HANDLE_VALUE)
        return -1;
    double runtime = -1;
    do {
        if (found.cFileName[0] < L'0' || found.cFileName[0] > L'9')
            continue;
        const std::wstring dir = std::wstring(L"Z:\\proc\\") + found.cFileName;
        std::string commandLine = ReadWholeFile(dir + L"\\cmdline");
        std::replace(commandLine.begin(), commandLine.end(), '\\', '/');
        std::replace(commandLine.begin(), commandLine.end(), '\0', ' ');
        if (commandLine.find(path) == std::string::npos ||
            commandLine.find("pinkeep_bench") != std::string::npos)
            continue;
        // Every thread of the process, as GetProcessTimes counts them.
        runtime = 0;
        WIN32_FIND_DATAW task;
        HANDLE tasks = ::FindFirstFileW((dir + L"\\task\\*").c_str(), &task);
        if (tasks == INVALID_HANDLE_VALUE)
            break;
        do {
            if (task.cFileName[0] >= L'0' && task.cFileName[0] <= L'9')
                runtime += std::strtod(
                    ReadWholeFile(dir + L"\\task\\" + task.cFileName + L"\\schedstat").c_str(), nullptr);
        } while (::FindNextFileW(tasks, &task));
        ::FindClose(tasks);
        runtime /= 1e6;
        break;
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return runtime;
}

struct TIdle {
    double CpuMs;
    double HostMs; // -1 where the host keeps no count
};

TIdle Idle(HANDLE Process, const wchar_t* Exe, int Seconds) {
    const double before = CpuMs(Process), hostBefore = HostRuntimeMs(Exe);
    ::Sleep(DWORD(Seconds) * 1000);
    const double hostAfter = HostRuntimeMs(Exe);
    return {CpuMs(Process) - before, hostBefore < 0 || hostAfter < 0 ? -1 : hostAfter - hostBefore};
}
} // namespace

int WINAPI wWinMain(HINSTANCE Instance, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argc > 1 && std::wcscmp(argv[1], L"--target") == 0)
        return RunTarget(Instance);
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: pinkeep_bench <Kestrow.exe> [idle seconds pinned] [idle seconds unpinned]\n");
        return 2;
    }
    const int pinnedSeconds = argc > 2 ? std::max(1, _wtoi(argv[2])) : 60;
    const int unpinnedSeconds = argc > 3 ? std::max(1, _wtoi(argv[3])) : 20;

    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    TProcess target = StartProcess("pinkeep_bench", self, {L"--target"}), app;
    if (!target)
        return 1;
    std::vector<HWND> targets;
    for (const double start = NowMs(); targets.size() < TargetCount && NowMs() - start < 10000; ::Sleep(20)) {
        targets.clear();
        for (HWND wnd = nullptr; (wnd = ::FindWindowExW(nullptr, wnd, TargetClass, nullptr)) != nullptr;)
            targets.push_back(wnd);
    }
    if (targets.size() == TargetCount)
        app = StartProcess("pinkeep_bench", argv[1]);
    if (!app) {
        std::fprintf(stderr, "pinkeep_bench: the target windows or the program did not start\n");
        EndProcess(target, nullptr);
        return 1;
    }
    HWND shown = nullptr;
    for (const double start = NowMs(); !shown && NowMs() - start < 20000; ::Sleep(5))
        shown = ShownWindowOf(app.Id());
    int failures = 0;
    if (!shown || !Answers(shown)) {
        std::fprintf(stderr, "pinkeep_bench: the program showed no window\n");
        EndProcess(app, shown);
        EndProcess(target, nullptr);
        return 1;
    }
    // Whatever the start left to do is over before anything is measured.
    ::Sleep(2000);
    const TIdle unpinned = Idle(app.Handle(), argv[1], unpinnedSeconds);

    for (HWND wnd : targets) {
        for (int attempt = 0; attempt < 100 && ::GetForegroundWindow() != wnd; ++attempt) {
            ::SetForegroundWindow(wnd);
            ::Sleep(10);
        }
        PressF8();
        if (!WaitForBand(wnd, true, 2000)) {
            std::fprintf(stderr, "pinkeep_bench: F8 did not pin a target\n");
            ++failures;
        }
        Answers(shown);
    }
    ::Sleep(1000);
    const TIdle pinned = Idle(app.Handle(), argv[1], pinnedSeconds);

    // Each window leaves the band three times, seconds apart: never often enough to be let go. The pauses
    // differ, so that the departures fall at every point of the check's period.
    std::vector<double> latencies;
    for (int round = 0; round < 3; ++round) {
        for (size_t i = 0; i < targets.size(); ++i) {
            HWND wnd = targets[i];
            const double start = NowMs();
            ::SetWindowPos(wnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            if (WaitForBand(wnd, true, 3000))
                latencies.push_back(NowMs() - start);
            else
                ++failures;
            ::Sleep(DWORD(300 + (round * 5 + int(i)) * 97 % 600));
        }
    }
    EndProcess(app, shown);
    int stillPinned = 0;
    for (HWND wnd : targets)
        stillPinned += InTopmostBand(wnd);
    EndProcess(target, nullptr);

    std::printf(
        "Kestrow's CPU time while nothing happens (GetProcessTimes, user + kernel; under Wine also the\n"
        "host scheduler's count of its time on the CPU)\n");
    for (const auto& [name, idle, seconds] : {std::tuple{"nothing pinned", unpinned, unpinnedSeconds},
                                              std::tuple{"five pinned", pinned, pinnedSeconds}}) {
        std::printf("  %-15s %3d s: %6.1f ms (%.1f ms per 60 s)", name, seconds, idle.CpuMs,
                    idle.CpuMs * 60.0 / seconds);
        if (idle.HostMs >= 0)
            std::printf("; host: %.2f ms (%.2f ms per 60 s)", idle.HostMs, idle.HostMs * 60.0 / seconds);
        std::printf("\n");
    }
    std::printf(
        "A pinned window leaving the band to its return, %zu departures: median %.0f ms, worst %.0f ms\n",
        latencies.size(), Median(latencies),
        latencies.empty() ? 0.0 : *std::max_element(latencies.begin(), latencies.end()));
    std::printf("Pinned windows still in the band after the program ended: %d of %d\n", stillPinned,
                TargetCount);
    // The host's count where there is one: ticks of 10 ms cannot tell 15 ms from 20.
    const bool cpuMet = (pinned.HostMs >= 0 ? pinned.HostMs : pinned.CpuMs) * 60.0 / pinnedSeconds < 20.0;
    const bool latencyMet =
        !latencies.empty() && *std::max_element(latencies.begin(), latencies.end()) <= 1000;
    std::printf("Goals: idle CPU with five pinned %s (< 20 ms per 60 s); return %s (<= 1 s); failures %d\n",
                cpuMet ? "met" : "missed", latencyMet ? "met" : "missed", failures);
    ::LocalFree(argv);
    return failures ? 1 : 0;
}
