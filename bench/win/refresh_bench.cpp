// Times the window list's refresh against the floor under it (enumerate, filter, read titles, ask for icons),
// measures what windows that do not answer add, and soaks the refresh and the painting for growth.
#include "FormApp.h"
#include "Launch.h"
#include "WindowCatalogue.h"
#include "TestWindows.h"
#include "myctrls.h"
#include <psapi.h>
#include <algorithm>
#include <atomic>
#include <thread>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {
using TClock = std::chrono::steady_clock;

double MillisecondsSince(TClock::time_point Start) {
    return std::chrono::duration<double, std::milli>(TClock::now() - Start).count();
}

double Median(std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

void Pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

size_t PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    ::GetProcessMemoryInfo(::GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                           sizeof counters);
    // Wine leaves PrivateUsage at 0 and reports the private bytes as the page-file usage, as Windows also
    // does.
    return counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
}

// Windows of another thread of this process, as other programs' windows are answered by their own threads:
// half carry a class icon, half an icon of their own, so both ways of finding an icon are paid for; or all a
// class icon, so that no window is asked anything.
class TDesktop {
  public:
    explicit TDesktop(int Count, bool ClassIconsOnly = false) {
        HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        FThread = std::thread([this, Count, ClassIconsOnly, ready] {
            TUniqueIcon classIcon = MakeTestIcon(32, RGB(200, 0, 0)),
                        ownIcon = MakeTestIcon(32, RGB(0, 0, 200));
            std::wstring withIcon = RegisterTestClass(classIcon.get()), plain = RegisterTestClass(nullptr);
            std::vector<std::unique_ptr<TTestWindow>> windows;
            for (int i = 0; i < Count; ++i) {
                const bool own = i % 2 && !ClassIconsOnly;
                windows.push_back(std::make_unique<TTestWindow>(
                    own ? plain : withIcon, L"基准窗口 " + std::to_wstring(i),
                    WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, own ? ownIcon.get() : nullptr));
            }
            FThreadId = ::GetCurrentThreadId();
            ::SetEvent(ready);
            MSG msg;
            while (::GetMessageW(&msg, nullptr, 0, 0) > 0)
                ::DispatchMessageW(&msg);
            windows.clear();
            ::SetEvent(FDone);
        });
        WaitPumping(ready);
        ::CloseHandle(ready);
    }
    ~TDesktop() {
        ::PostThreadMessageW(FThreadId, WM_QUIT, 0, 0);
        WaitPumping(FDone);
        FThread.join();
        ::CloseHandle(FDone);
    }

  private:
    HANDLE FDone = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread FThread;
    DWORD FThreadId = 0;
};

// The floor: what any refresh must do for each window, and nothing else.
BOOL CALLBACK FloorProc(HWND Window, LPARAM Context) {
    if (::GetParent(Window) || !::IsWindowVisible(Window))
        return TRUE;
    wchar_t title[256];
    if (::GetWindowTextW(Window, title, 255) <= 0)
        return TRUE;
    if (GetWindowIcon(HandleFromWnd(Window)))
        ++*reinterpret_cast<int*>(Context);
    return TRUE;
}

double TimeRefresh() {
    auto start = TClock::now();
    AppForm->RefreshWindows();
    return MillisecondsSince(start);
}

double TimeFloor() {
    int icons = 0;
    auto start = TClock::now();
    ::EnumWindows(FloorProc, LPARAM(&icons));
    return MillisecondsSince(start);
}

void Scaling(int Windows, int Runs) {
    TDesktop desktop(Windows);
    TimeRefresh(); // first touches of each window and of the list's storage
    std::vector<double> refresh, floor;
    for (int i = 0; i < Runs; ++i) {
        floor.push_back(TimeFloor());
        refresh.push_back(TimeRefresh());
    }
    double r = Median(refresh), f = Median(floor);
    std::printf(
        "%5d windows: refresh %8.2f ms  floor %8.2f ms  ratio %.2f  refresh per window %.1f us  (lines %d)\n",
        Windows, r, f, r / f, r * 1000 / Windows, AppForm->lbxProces->Count());
}

// The first refresh after start against a later one, each with the painting that follows it. The first
// painted line raises the line height for every line; a fresh list is one whose lines were added at the
// height it starts with.
double TimeRefreshAndPaint(bool Fresh) {
    TListBox& list = *AppForm->lbxProces;
    if (Fresh) {
        list.Clear();
        list.SetItemHeight(AppForm->Scale(13));
    }
    auto start = TClock::now();
    AppForm->RefreshWindows();
    ::RedrawWindow(list.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump();
    return MillisecondsSince(start);
}

void FirstPaint(int Windows, int Runs) {
    TDesktop desktop(Windows);
    TimeRefreshAndPaint(false);
    std::vector<double> first, later;
    for (int i = 0; i < Runs; ++i) {
        first.push_back(TimeRefreshAndPaint(true));
        later.push_back(TimeRefreshAndPaint(false));
    }
    double f = Median(first), l = Median(later);
    std::printf("%5d windows: first refresh and paint %8.2f ms  later one %8.2f ms  ratio %.2f\n", Windows, f,
                l, f / l);
}

// How long a message sent to the program waits while refreshes run: another thread sends WM_NULL to the main
// window every few milliseconds and keeps the longest wait.
void Responsiveness(int Windows, bool ClassIconsOnly, int Refreshes) {
    TDesktop desktop(Windows, ClassIconsOnly);
    TimeRefreshAndPaint(false);
    std::atomic<bool> stop{false};
    std::atomic<long long> worstUs{0};
    const HWND form = AppForm->Handle();
    std::thread prober([&] {
        while (!stop) {
            auto start = TClock::now();
            DWORD_PTR ignored = 0;
            ::SendMessageTimeoutW(form, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
            long long us =
                std::chrono::duration_cast<std::chrono::microseconds>(TClock::now() - start).count();
            if (us > worstUs)
                worstUs = us;
            ::Sleep(5);
        }
    });
    std::vector<double> times;
    for (int i = 0; i < Refreshes; ++i)
        times.push_back(TimeRefreshAndPaint(i == 0));
    stop = true;
    while (prober.joinable() &&
           ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT) != WAIT_FAILED) {
        Pump();
        if (stop && worstUs >= 0)
            break;
    }
    Pump();
    prober.join();
    std::printf("%5d windows, %s: refresh and paint %8.2f ms (first %8.2f ms); a sent message waited at most "
                "%.1f ms\n",
                Windows, ClassIconsOnly ? "class icons only" : "half asked for icons", Median(times),
                times[0], worstUs / 1000.0);
}

// This benchmark started again with the arguments, its standard output read through a pipe.
class TChild {
  public:
    explicit TChild(const std::vector<std::wstring>& Arguments) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE write = nullptr;
        ::CreatePipe(&FRead, &write, &inherit, 0);
        ::SetHandleInformation(FRead, HANDLE_FLAG_INHERIT, 0);
        wchar_t self[MAX_PATH];
        ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        const TStdHandles redirect{write, ::GetStdHandle(STD_ERROR_HANDLE)};
        FProcess = TProcess::Start(self, Arguments, &redirect);
        if (!FProcess) {
            std::fprintf(stderr, "refresh_bench: cannot start a helper (error %lu)\n", ::GetLastError());
            std::exit(EXIT_FAILURE);
        }
        ::CloseHandle(write);
    }
    ~TChild() {
        FProcess.Terminate(0, 5000);
        ::CloseHandle(FRead);
    }
    // The next line the child writes, without its line end; empty once it has ended.
    std::string ReadLine() {
        std::string line;
        char c;
        DWORD read = 0;
        while (::ReadFile(FRead, &c, 1, &read, nullptr) && read == 1 && c != '\n')
            if (c != '\r')
                line += c;
        return line;
    }
    bool Running() const { return FProcess.Running(); }

  private:
    HANDLE FRead = nullptr;
    TProcess FProcess;
};

// The third process: Count visible, titled windows, as other programs' windows are; says "ready" once they
// are shown and keeps them until it is ended.
int OwnWindows(int Count) {
    const std::wstring cls = RegisterTestClass(nullptr);
    std::vector<std::unique_ptr<TTestWindow>> windows;
    for (int i = 0; i < Count; ++i)
        windows.push_back(
            std::make_unique<TTestWindow>(cls, L"别的程序 " + std::to_wstring(i), WS_POPUP | WS_VISIBLE));
    std::printf("ready\n");
    std::fflush(stdout);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0)
        ::DispatchMessageW(&msg);
    return EXIT_SUCCESS;
}

// The second process, a user's program asking the main window: sends it WM_NULL every few milliseconds for
// the given time and prints the longest wait in microseconds.
int Probe(HWND Form, int Milliseconds) {
    long long worstUs = 0;
    const auto end = TClock::now() + std::chrono::milliseconds(Milliseconds);
    while (TClock::now() < end) {
        const auto start = TClock::now();
        DWORD_PTR ignored = 0;
        ::SendMessageTimeoutW(Form, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
        worstUs = std::max<long long>(
            worstUs, std::chrono::duration_cast<std::chrono::microseconds>(TClock::now() - start).count());
        ::Sleep(5);
    }
    std::printf("%lld\n", worstUs);
    return EXIT_SUCCESS;
}

// How long a message that another process sends to the program waits while refreshes of the windows of a
// third process run, one after another, each with its paint.
void ResponsivenessFromAnotherProcess(int Windows, int Milliseconds) {
    TChild owner({L"--windows", std::to_wstring(Windows)});
    if (owner.ReadLine() != "ready")
        return;
    TimeRefreshAndPaint(false);
    TChild prober({L"--probe", std::to_wstring(reinterpret_cast<uintptr_t>(AppForm->Handle())),
                   std::to_wstring(Milliseconds)});
    std::vector<double> times;
    while (prober.Running())
        times.push_back(TimeRefreshAndPaint(false));
    const double worstMs = std::atof(prober.ReadLine().c_str()) / 1000;
    std::printf("%5d windows of another process: %zu refreshes and paints of %8.2f ms; a message sent from a "
                "third process waited at most %.1f ms\n",
                Windows, times.size(), Median(times), worstMs);
}

void Stalled(int Windows, int StalledWindows, int Runs) {
    TDesktop desktop(Windows);
    TUniqueIcon icon = MakeTestIcon(32, RGB(0, 150, 0));
    std::vector<double> without, with;
    for (int i = 0; i < Runs; ++i) {
        without.push_back(TimeRefresh());
        // A stalled window can meet only one refresh (its thread stays blocked), so each run gets new ones.
        std::vector<std::unique_ptr<TThreadWindow>> stalled;
        for (int k = 0; k < StalledWindows; ++k)
            stalled.push_back(
                std::make_unique<TThreadWindow>(L"无响应 " + std::to_wstring(k), icon.get(), true));
        with.push_back(TimeRefresh());
    }
    double added = Median(with) - Median(without);
    double worst = *std::max_element(with.begin(), with.end()) - Median(without);
    std::printf(
        "%d windows + %d not answering: refresh %.1f ms, without them %.1f ms: added %.1f ms (worst %.1f)"
        " [bound %u ms]\n",
        Windows, StalledWindows, Median(with), Median(without), added, worst, IconWaitPerRefreshMs);
}

void Soak(int Windows, int Refreshes) {
    TDesktop desktop(Windows);
    // Painted after each refresh, so the drawing's temporary icons are soaked as well.
    auto cycle = [] {
        AppForm->RefreshWindows();
        ::RedrawWindow(AppForm->lbxProces->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Pump();
    };
    for (int i = 0; i < 50; ++i)
        cycle();
    const size_t before = PrivateBytes();
    const int entriesBefore = AppForm->lbxProces->ObjectCount();
    auto start = TClock::now();
    for (int i = 0; i < Refreshes; ++i)
        cycle();
    const double seconds = MillisecondsSince(start) / 1000;
    const size_t after = PrivateBytes();
    std::printf("soak: %d refreshes + paints of %d windows in %.1f s: private bytes %zu -> %zu (%+lld), "
                "entries %d -> %d\n",
                Refreshes, Windows, seconds, before, after, (long long)after - (long long)before,
                entriesBefore, AppForm->lbxProces->ObjectCount());
}
} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc > 2 && std::wstring(argv[1]) == L"--windows")
        return OwnWindows(_wtoi(argv[2]));
    if (argc > 3 && std::wstring(argv[1]) == L"--probe")
        return Probe(reinterpret_cast<HWND>(uintptr_t(_wtoi64(argv[2]))), _wtoi(argv[3]));
    const bool quick = argc > 1 && std::wstring(argv[1]) == L"--quick";
    const bool responsiveness = argc > 1 && std::wstring(argv[1]) == L"--responsiveness";
    TApplication application;
    Application->Initialize();
    Application->Title = L"Tavrik窗口置顶";
    Application->CreateForm(AppForm);
    AppForm->Show();
    Pump();

    ResponsivenessFromAnotherProcess(2000, 5000);
    if (responsiveness) {
        AppForm->Close();
        return EXIT_SUCCESS;
    }
    for (int windows : {50, 200, 1000})
        Scaling(windows, windows >= 1000 ? 3 : 7);
    for (int windows : {100, 500, 1000})
        FirstPaint(windows, windows >= 1000 ? 5 : 9);
    for (bool classIconsOnly : {false, true})
        Responsiveness(2000, classIconsOnly, 3);
    Stalled(50, 3, 3);
    Soak(50, quick ? 100 : 1000);
    std::fflush(stdout);
    AppForm->Close();
    return EXIT_SUCCESS;
}
