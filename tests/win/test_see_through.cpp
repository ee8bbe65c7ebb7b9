// See-through pins: a pinned window of another process takes an opacity from the list's menu, and gets
// exactly its own layered state back by every route that ends its pin or its transparency, the session's end
// included; a window that paints its own per-pixel transparency is never touched, and a window that takes
// seconds over a style change holds the main window up for none of them.
#include "AppFixture.h"
#include "DebugOutput.h"
#include "TargetProcess.h"
#include <atomic>
#include <cstdio>
#include <tuple>

namespace {
// A window's layered state as any program reads it.
struct TLayeredState {
    bool Layered = false;
    bool Read = false; // GetLayeredWindowAttributes succeeded
    BYTE Alpha = 0;
    DWORD Flags = 0;
    bool operator==(const TLayeredState&) const = default;
};
TLayeredState LayeredState(HWND Wnd) {
    TLayeredState state;
    state.Layered = (::GetWindowLongW(Wnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
    COLORREF key = 0;
    state.Read = state.Layered && ::GetLayeredWindowAttributes(Wnd, &key, &state.Alpha, &state.Flags);
    return state;
}
std::ostream& operator<<(std::ostream& Out, const TLayeredState& S) {
    return Out << "{layered " << S.Layered << ", read " << S.Read << ", alpha " << int(S.Alpha) << ", flags "
               << S.Flags << "}";
}
// The record of a window's own state, which stays on it only while it is not back in that state.
bool CarriesRecord(HWND Wnd) {
    return ::GetPropW(Wnd, TSeeThrough::OwnStateProperty) || ::GetPropW(Wnd, TSeeThrough::CopyProperty);
}
// The see-through unit's thread has done every change asked of it.
bool Settled() {
    return PumpUntil([] { return !AppForm->SeeThrough().Busy(); }, 5000);
}
BYTE AlphaOf(int Percent) {
    return BYTE(::MulDiv(255, Percent, 100));
}
TMenuItem* OpacityItem(int Percent) {
    for (int i = 0; i < AppForm->miOpacityProc->Count(); ++i)
        if (AppForm->miOpacityProc->Items(i)->Tag == Percent)
            return AppForm->miOpacityProc->Items(i);
    return nullptr;
}
} // namespace

class SeeThrough : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        FTargets = std::make_unique<TTargetProcess>(
            std::vector<std::wstring>{L"透 plain", L"layered:透 layered", L"perpixel:透 perpixel"});
        Plain = FTargets->Window(0);
        Layered = FTargets->Window(1);
        PerPixel = FTargets->Window(2);
        for (HWND wnd : {Plain, Layered, PerPixel})
            AddWindowLine(WindowText(wnd), wnd);
    }
    void TearDown() override {
        AppFixture::TearDown();
        FTargets.reset();
    }
    // Chooses the level in the selected line's menu, as a user does.
    static void ChooseOpacity(HWND Wnd, int Percent) {
        SelectLineOf(Wnd);
        OpenListMenu();
        Choose(OpacityItem(Percent));
    }
    std::unique_ptr<TTargetProcess> FTargets;
    HWND Plain = nullptr, Layered = nullptr, PerPixel = nullptr;
};

TEST_F(SeeThrough, MenuOffersTheLevelsForAPinnedWindowOnlyWithTheCurrentOneChecked) {
    std::vector<std::wstring> captions;
    for (int i = 0; i < AppForm->miOpacityProc->Count(); ++i)
        captions.push_back(AppForm->miOpacityProc->Items(i)->Caption);
    EXPECT_EQ(captions, (std::vector<std::wstring>{L"100%", L"90%", L"80%", L"70%", L"60%", L"50%"}));

    SelectLineOf(Plain);
    OpenListMenu();
    EXPECT_FALSE(AppForm->miOpacityProc->Enabled) << "not pinned";
    const TLayeredState own = LayeredState(Plain);
    AppForm->SetSelectedOpacity(50);
    EXPECT_EQ(LayeredState(Plain), own) << "an unpinned window is never made see-through";

    ASSERT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(Plain)));
    OpenListMenu();
    EXPECT_TRUE(AppForm->miOpacityProc->Enabled);
    EXPECT_TRUE(OpacityItem(100)->Checked);
    ChooseOpacity(Plain, 70);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(LayeredState(Plain), (TLayeredState{true, true, AlphaOf(70), LWA_ALPHA}));
    EXPECT_TRUE(CarriesRecord(Plain));
    OpenListMenu();
    for (const int level : TSeeThrough::Levels)
        EXPECT_EQ(OpacityItem(level)->Checked, level == 70) << level;
    EXPECT_TRUE(OpacityItem(70)->RadioItem);

    // A window that paints its own transparency: the submenu is disabled and nothing touches it.
    ASSERT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(PerPixel)));
    const TLayeredState perPixel = LayeredState(PerPixel);
    ASSERT_TRUE(perPixel.Layered && !perPixel.Read);
    SelectLineOf(PerPixel);
    OpenListMenu();
    EXPECT_FALSE(AppForm->miOpacityProc->Enabled);
    AppForm->SetSelectedOpacity(50);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(LayeredState(PerPixel), perPixel);
    EXPECT_FALSE(CarriesRecord(PerPixel));
}

// Every route that ends a pin or a transparency, for a plain window and one with a transparency of its own:
// each gets exactly its own state back.
TEST_F(SeeThrough, EveryRouteGivesTheWindowsTheirOwnStateBack) {
    const struct {
        const char* Route;
        std::function<void()> Run;
        bool StaysPinned;
    } routes[] = {
        {"100%",
         [this] {
             for (HWND w : {Plain, Layered})
                 ChooseOpacity(w, 100);
         },
         true},
        {"toggle",
         [this] {
             for (HWND w : {Plain, Layered})
                 AppForm->ToggleTopmost(HandleFromWnd(w));
         },
         false},
        {"unpin all", [] { AppForm->UnpinAll(); }, false},
        {"keeping forgets",
         [] {
             const TPinKeeper::TWindowCalls before = AppForm->Pins().WindowCalls();
             ChangeKeeperCalls([](TPinKeeper::TWindowCalls& Calls) {
                 Calls.IdentityOf = [](TWindowHandle W) {
                     OtherWindows::TWindowIdentity identity = OtherWindows::WindowIdentity(W);
                     identity.ThreadId += 1;
                     return identity;
                 };
             });
             ASSERT_TRUE(PumpUntil([] { return AppForm->TopmostList().Count() == 0; }, 6000));
             AppForm->Pins().SetWindowCalls(before);
         },
         false},
        {"keeping lets go",
         [this] {
             for (int departures = 0; (Pinned(Plain) || Pinned(Layered)) && departures < 12; ++departures) {
                 for (HWND w : {Plain, Layered})
                     ::SetWindowPos(w, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                 PumpUntil([this] {
                     return (InTopmostBand(Plain) || !Pinned(Plain)) &&
                            (InTopmostBand(Layered) || !Pinned(Layered));
                 });
             }
         },
         false},
        {"exit",
         [this] {
             AppForm->Close();
             FApplication.reset();
             AppForm = nullptr;
         },
         true},
    };
    const TLayeredState plainOwn = LayeredState(Plain), layeredOwn = LayeredState(Layered);
    ASSERT_EQ(plainOwn, TLayeredState{});
    ASSERT_EQ(layeredOwn, (TLayeredState{true, true, 200, LWA_ALPHA}));
    for (const auto& route : routes) {
        SCOPED_TRACE(route.Route);
        for (HWND w : {Plain, Layered}) {
            if (!Pinned(w)) {
                ASSERT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(w)));
            }
            ChooseOpacity(w, 50);
            ASSERT_TRUE(Settled());
            ASSERT_EQ(LayeredState(w).Alpha, AlphaOf(50));
        }
        route.Run();
        if (AppForm)
            ASSERT_TRUE(Settled());
        EXPECT_EQ(LayeredState(Plain), plainOwn);
        EXPECT_EQ(LayeredState(Layered), layeredOwn);
        EXPECT_FALSE(CarriesRecord(Plain) || CarriesRecord(Layered));
        if (AppForm) {
            EXPECT_EQ(AppForm->SeeThrough().Count(), 0);
            EXPECT_EQ(Pinned(Plain), route.StaysPinned);
        }
    }
    EXPECT_TRUE(InTopmostBand(Plain)) << "the program's exit leaves pins pinned";
}

// A see-through window whose thread stops answering (suspended here, resumed by a watchdog): unpinning it
// does not make the main window wait, and its look comes back at once, opaque; a window that does not answer
// is not made see-through.
TEST_F(SeeThrough, AWindowThatDoesNotAnswerHoldsNothingUpAndComesBackOpaque) {
    constexpr int HangMs = 3000;
    ASSERT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(Plain)));
    ChooseOpacity(Plain, 50);
    ASSERT_TRUE(Settled());
    HANDLE thread = ::OpenThread(THREAD_SUSPEND_RESUME, FALSE, ::GetWindowThreadProcessId(Plain, nullptr));
    ASSERT_TRUE(thread);
    ASSERT_NE(::SuspendThread(thread), DWORD(-1));
    std::thread watchdog([thread] {
        ::Sleep(HangMs);
        ::ResumeThread(thread);
    });
    const auto start = std::chrono::steady_clock::now();
    AppForm->ToggleTopmost(HandleFromWnd(Plain));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_TRUE(
        PumpUntil([this] { return !LayeredState(Plain).Layered || LayeredState(Plain).Alpha == 255; }, 1000))
        << LayeredState(Plain);
    EXPECT_EQ(AppForm->SeeThrough().Count(), 0);
    watchdog.join();
    ::CloseHandle(thread);
}

// The session's end (sign-out, or an installer's restart manager closing the program) ends the program
// without its destructors: every window has its own state back, and no record, by the time the main window
// answers WM_ENDSESSION, and the restart manager's close ends the program. The question before it only asks,
// and a sign-out cancelled after it (WM_ENDSESSION with FALSE) changes nothing.
TEST_F(SeeThrough, OnlyTheSessionsEndGivesEverythingBackAndTheRestartManagersClosesTheProgram) {
    const struct {
        UINT Msg;
        WPARAM WParam;
        LPARAM LParam;
        LRESULT Answer;
        bool GivesBack;
        bool Closes;
    } ends[] = {
        {WM_QUERYENDSESSION, 0, 0, TRUE, false, false},
        {WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP, TRUE, false, false},
        {WM_ENDSESSION, FALSE, 0, 0, false, false},
        {WM_ENDSESSION, FALSE, ENDSESSION_CLOSEAPP, 0, false, false},
        {WM_ENDSESSION, TRUE, 0, 0, true, false},
        {WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP, 0, true, true},
    };
    const TLayeredState plainOwn = LayeredState(Plain), layeredOwn = LayeredState(Layered);
    for (HWND w : {Plain, Layered})
        ASSERT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(w)));
    for (const auto& end : ends) {
        SCOPED_TRACE(testing::Message() << std::hex << end.Msg << " " << end.WParam << " " << end.LParam);
        for (HWND w : {Plain, Layered})
            ChooseOpacity(w, 60);
        ASSERT_TRUE(Settled());
        EXPECT_EQ(::SendMessageW(AppForm->Handle(), end.Msg, end.WParam, end.LParam), end.Answer);
        if (end.GivesBack) {
            EXPECT_EQ(LayeredState(Plain), plainOwn);
            EXPECT_EQ(LayeredState(Layered), layeredOwn);
            EXPECT_FALSE(CarriesRecord(Plain) || CarriesRecord(Layered));
            EXPECT_EQ(AppForm->SeeThrough().Count(), 0);
        } else {
            EXPECT_EQ(LayeredState(Plain).Alpha, AlphaOf(60));
            EXPECT_EQ(LayeredState(Layered).Alpha, AlphaOf(60));
            EXPECT_TRUE(CarriesRecord(Plain) && CarriesRecord(Layered));
            EXPECT_EQ(AppForm->SeeThrough().Count(), 2);
        }
        // A closed main window has given F8 back.
        PumpMessages(100);
        const bool keyFree = ::RegisterHotKey(nullptr, 1, 0, VK_F8) != FALSE;
        if (keyFree)
            ::UnregisterHotKey(nullptr, 1);
        EXPECT_EQ(keyFree, end.Closes);
    }
    EXPECT_TRUE(Pinned(Plain) && Pinned(Layered)) << "pins outlive the program";
}

namespace {
// The window manager refuses to take a window's layered style away (as Windows refuses a window of higher
// rights), which Wine never does.
bool RefusingToDropLayeredStyle(TWindowHandle Window, bool Layered) {
    if (Layered)
        return OtherWindows::SetLayeredStyle(Window, Layered);
    ::SetLastError(ERROR_ACCESS_DENIED);
    return false;
}
// Layered attributes with the alpha given refused, as for a window of higher rights; every other goes
// through.
auto RefusingAlpha(BYTE Refused) {
    return [Refused](TWindowHandle Window, COLORREF Key, BYTE Alpha, DWORD Flags) {
        if (Alpha != Refused)
            return OtherWindows::SetLayeredAttributes(Window, Key, Alpha, Flags);
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    };
}
} // namespace

// A give-back the window manager refuses leaves the window's record on it, for the next start, and says so in
// a trace line: the unit's thread fails as visibly as the main window's.
TEST_F(SeeThrough, AGiveBackTheWindowManagerRefusesKeepsTheRecordAndLeavesATrace) {
    TSeeThrough::TWindowCalls calls = AppForm->SeeThrough().WindowCalls();
    calls.SetLayeredStyle = RefusingToDropLayeredStyle;
    // The layered window's own alpha (200) is refused when it is given back; every other look goes through.
    calls.SetLayeredAttributes = RefusingAlpha(200);
    AppForm->SeeThrough().SetWindowCalls(calls);
    ASSERT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(Plain)));
    ChooseOpacity(Plain, 60);
    ASSERT_TRUE(Settled());
    ASSERT_EQ(LayeredState(Plain).Alpha, AlphaOf(60));
    TDebugOutput trace;
    ChooseOpacity(Plain, 100);
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(::GetPropW(Plain, TSeeThrough::OwnStateProperty) &&
                ::GetPropW(Plain, TSeeThrough::CopyProperty));
    EXPECT_EQ(trace.Count({"layered style kept", "error 5"}), 1u);

    // A window layered of its own gets its own attributes back, not its style: that call refused (the
    // calls set before the unit's thread started above), the records stay as well.
    ASSERT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(Layered)));
    ChooseOpacity(Layered, 70);
    ASSERT_TRUE(Settled());
    ASSERT_EQ(LayeredState(Layered).Alpha, AlphaOf(70));
    ChooseOpacity(Layered, 100);
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(::GetPropW(Layered, TSeeThrough::OwnStateProperty) &&
                ::GetPropW(Layered, TSeeThrough::CopyProperty))
        << "the records went though the window kept the program's look";
    EXPECT_EQ(LayeredState(Layered).Alpha, AlphaOf(70));
}

namespace {
// A window of the test's own thread that takes StallMs over every change of its layered style, as a
// program that lays itself out again does. It answers probes meanwhile: only its style change stalls.
class TStallingWindow {
  public:
    static constexpr DWORD StallMs = 3000;
    TStallingWindow() {
        FThread = std::thread([this] { Run(); });
        FReady.wait(false);
    }
    ~TStallingWindow() {
        ::PostMessageW(FWnd, WM_CLOSE, 0, 0);
        FThread.join();
    }
    HWND Handle() const { return FWnd; }
    bool Stalling() const { return FStalling; }
    int Stalls() const { return FStalls; }

  private:
    static LRESULT CALLBACK Proc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
        auto* self = reinterpret_cast<TStallingWindow*>(::GetWindowLongPtrW(Wnd, GWLP_USERDATA));
        // Only a change of the layered bit stalls: the band's bit, which a pin changes, must not hold a test
        // that waits for the see-through unit's change up with a stall of the pin's.
        const auto* change = reinterpret_cast<const STYLESTRUCT*>(LParam);
        if (Msg == WM_STYLECHANGING && WParam == WPARAM(GWL_EXSTYLE) && self &&
            ((change->styleOld ^ change->styleNew) & WS_EX_LAYERED) != 0) {
            self->FStalling = true;
            ::Sleep(StallMs);
            ++self->FStalls;
            self->FStalling = false;
        }
        if (Msg == WM_DESTROY)
            ::PostQuitMessage(0);
        return ::DefWindowProcW(Wnd, Msg, WParam, LParam);
    }
    void Run() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KestrowTestStalling";
        ::RegisterClassW(&wc);
        FWnd = ::CreateWindowExW(0, wc.lpszClassName, L"透 stalling", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200,
                                 200, 300, 200, nullptr, nullptr, wc.hInstance, nullptr);
        ::SetWindowLongPtrW(FWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        FReady = true;
        FReady.notify_all();
        MSG msg;
        while (::GetMessageW(&msg, nullptr, 0, 0) > 0)
            ::DispatchMessageW(&msg);
    }
    std::thread FThread;
    HWND FWnd = nullptr;
    std::atomic<bool> FReady{false}, FStalling{false};
    std::atomic<int> FStalls{0};
};
} // namespace

// A style change waits on the window without a bound, so it is made off the main window's thread: while the
// window stalls, in the change to see-through and in the giving back, a message posted to the main window is
// handled within the bound the program promises (250 ms), and the window ends in the state last chosen.
TEST_F(SeeThrough, AWindowThatStallsOverItsStyleHoldsTheMainWindowUpForNothing) {
    constexpr auto PromisedMs = std::chrono::milliseconds(250);
    constexpr UINT Posted = WM_APP + 0x3000;
    TStallingWindow stalling;
    const HWND wnd = stalling.Handle();
    AddWindowLine(L"透 stalling", wnd);
    std::chrono::steady_clock::time_point handledAt{};
    AppForm->SetMessageHandler(Posted,
                               [&handledAt](TMessage&) { handledAt = std::chrono::steady_clock::now(); });
    // Posted while the window stalls: the time the main window takes to handle it.
    auto postedTakes = [&] {
        handledAt = {};
        const auto postedAt = std::chrono::steady_clock::now();
        ::PostMessageW(AppForm->Handle(), Posted, 0, 0);
        EXPECT_TRUE(PumpUntil([&] { return handledAt != std::chrono::steady_clock::time_point{}; }, 5000));
        EXPECT_TRUE(stalling.Stalling()) << "the window was to stall all the while";
        std::printf(
            "[ see-thru ] a posted message waited %lld ms while a window stalled in its style change\n",
            (long long)std::chrono::duration_cast<std::chrono::milliseconds>(handledAt - postedAt).count());
        return handledAt - postedAt;
    };

    ASSERT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(wnd)));
    SelectLineOf(wnd);
    AppForm->SetSelectedOpacity(50);
    ASSERT_TRUE(PumpUntil([&] { return stalling.Stalling(); }, 1000)) << "no style change reached the window";
    // Recorded before anything changes: a program ended now leaves the window what gives it back.
    EXPECT_TRUE(::GetPropW(wnd, TSeeThrough::OwnStateProperty) && ::GetPropW(wnd, TSeeThrough::CopyProperty));
    EXPECT_LT(postedTakes(), PromisedMs);
    // Changes of mind while the window stalls: the last one is what the window ends with.
    for (const int level : {70, 100, 60})
        AppForm->SetSelectedOpacity(level);
    EXPECT_EQ(AppForm->SeeThrough().Level(HandleFromWnd(wnd)), 60);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(LayeredState(wnd), (TLayeredState{true, true, AlphaOf(60), LWA_ALPHA}));
    EXPECT_TRUE(CarriesRecord(wnd));

    ASSERT_FALSE(AppForm->ToggleTopmost(HandleFromWnd(wnd)));
    ASSERT_TRUE(PumpUntil([&] { return stalling.Stalling(); }, 1000)) << "no style change reached the window";
    // Recorded before anything changes: a program ended now leaves the window what gives it back.
    EXPECT_TRUE(::GetPropW(wnd, TSeeThrough::OwnStateProperty) && ::GetPropW(wnd, TSeeThrough::CopyProperty));
    EXPECT_LT(postedTakes(), PromisedMs);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(LayeredState(wnd), TLayeredState{});
    EXPECT_FALSE(CarriesRecord(wnd));
    EXPECT_EQ(stalling.Stalls(), 2) << "the bit set once and taken away once";
}

namespace {
// A window of a thread that stops taking messages once it is made, until released: what a hung program's
// window is to the see-through unit's thread. It is never shown, so that nothing else of the program's looks
// at it.
class THungWindow {
  public:
    THungWindow() {
        FRelease = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        FThread = std::thread([this] { Run(); });
        FReady.wait(false);
    }
    ~THungWindow() {
        Release();
        FThread.join();
        ::CloseHandle(FRelease);
    }
    HWND Handle() const { return FWnd; }
    void Release() { ::SetEvent(FRelease); }

  private:
    void Run() {
        FWnd = ::CreateWindowExW(0, L"STATIC", L"透 hung", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
        FReady = true;
        FReady.notify_all();
        ::WaitForSingleObject(FRelease, INFINITE);
        // Whatever was sent while the thread took nothing is answered before the window goes.
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&msg);
        ::DestroyWindow(FWnd);
    }
    std::thread FThread;
    HWND FWnd = nullptr;
    HANDLE FRelease = nullptr;
    std::atomic<bool> FReady{false};
};
} // namespace

// A style change waits on the window without a bound and the unit has one thread for every window: a window
// that does not answer the probe before its style change is refused, and the window asked for next takes its
// transparency promptly (a generous 2 s against a probe of 100 ms), while the main window goes on handling
// its messages (the refusal comes back to it).
TEST_F(SeeThrough, AHungWindowHoldsUpNoOtherWindowsTransparency) {
    THungWindow hung;
    const TWindowHandle hungHandle = HandleFromWnd(hung.Handle());
    ASSERT_TRUE(AppForm->SeeThrough().Set(hungHandle, 50));
    ASSERT_TRUE(AppForm->SeeThrough().Set(HandleFromWnd(Plain), 70));
    const TLayeredState wanted{true, true, AlphaOf(70), LWA_ALPHA};
    EXPECT_TRUE(PumpUntil([&] { return LayeredState(Plain) == wanted; }, 2000)) << LayeredState(Plain);
    EXPECT_TRUE(PumpUntil([&] { return AppForm->SeeThrough().Level(hungHandle) == 100; }, 2000))
        << "the hung window is not refused";
    EXPECT_EQ(LayeredState(hung.Handle()), TLayeredState{});
    EXPECT_FALSE(CarriesRecord(hung.Handle()));
    hung.Release();
}

// The program's end waits about a second in all for the windows to take their own state back; a window that
// stalls longer keeps the record of it, for the next start to give back.
TEST_F(SeeThrough, TheEndWaitsForAStallingWindowAboutASecondAndLeavesItsRecord) {
    constexpr auto AllowedMs = std::chrono::milliseconds(TSeeThrough::GiveBackMs + 500);
    TStallingWindow stalling;
    const HWND wnd = stalling.Handle();
    AddWindowLine(L"透 stalling", wnd);
    for (HWND w : {wnd, Plain}) {
        ASSERT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(w)));
        SelectLineOf(w);
        AppForm->SetSelectedOpacity(50);
    }
    ASSERT_TRUE(PumpUntil([&] { return stalling.Stalls() == 1 && !AppForm->SeeThrough().Busy(); }, 8000));
    // The plain window is given back first, then the stalling one holds the end.
    SelectLineOf(Plain);
    AppForm->SetSelectedOpacity(100);
    const auto start = std::chrono::steady_clock::now();
    AppForm->Close();
    FApplication.reset();
    AppForm = nullptr;
    const auto spent = std::chrono::steady_clock::now() - start;
    std::printf("[ see-thru ] the end with a stalling window took %lld ms\n",
                (long long)std::chrono::duration_cast<std::chrono::milliseconds>(spent).count());
    EXPECT_LT(spent, AllowedMs);
    EXPECT_TRUE(stalling.Stalling());
    EXPECT_TRUE(CarriesRecord(wnd)) << "kept for the next start";
    EXPECT_EQ(LayeredState(Plain), TLayeredState{});
    EXPECT_FALSE(CarriesRecord(Plain));
}

// A window keyed by colour of its own (LWA_COLORKEY with an alpha, set from outside as its program would)
// keeps its key at every see-through level and gets its key and alpha back whole.
TEST_F(SeeThrough, AColourKeyedWindowKeepsItsKeyAtALevelAndGetsItBack) {
    constexpr COLORREF key = RGB(0, 255, 0);
    ::SetLayeredWindowAttributes(Layered, key, 200, LWA_COLORKEY | LWA_ALPHA);
    const auto keyOf = [this] {
        COLORREF shown = 0;
        BYTE alpha = 0;
        DWORD flags = 0;
        ::GetLayeredWindowAttributes(Layered, &shown, &alpha, &flags);
        return std::tuple{shown, alpha, flags};
    };
    ASSERT_EQ(keyOf(), std::tuple(key, BYTE(200), DWORD(LWA_COLORKEY | LWA_ALPHA)));
    ASSERT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(Layered)));
    ChooseOpacity(Layered, 70);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(keyOf(), std::tuple(key, AlphaOf(70), DWORD(LWA_COLORKEY | LWA_ALPHA))) << "the key was lost";
    ChooseOpacity(Layered, 100);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(keyOf(), std::tuple(key, BYTE(200), DWORD(LWA_COLORKEY | LWA_ALPHA)));
    EXPECT_FALSE(CarriesRecord(Layered));
}

// The records of a window's own look have one writer: every route that reads or writes them (a level, another
// level, a refused level, its end, an unpin, the look at what earlier runs left) does so on the unit's
// thread, never on the main one, which only asks whether a window carries a record before it hands the window
// over. A level the window manager refuses is undone there too: the window comes
// back to its own look without its records, and the menu offers it at 100 % again. The unit's calls are given
// first, before anything starts its thread; calls given after that are refused, since they would never reach
// it.
TEST_F(SeeThrough, OnlyTheUnitsThreadTouchesTheRecordsAndARefusedLevelIsUndone) {
    struct TTouches {
        std::atomic<unsigned> All{0}, OnMainThread{0};
    };
    const auto touches = std::make_shared<TTouches>();
    const auto touch = [touches, mainThread = ::GetCurrentThreadId()] {
        ++touches->All;
        if (::GetCurrentThreadId() == mainThread)
            ++touches->OnMainThread;
    };
    TSeeThrough::TWindowCalls calls = AppForm->SeeThrough().WindowCalls();
    calls.Record = [touch, record = calls.Record](TWindowHandle Window, const wchar_t* Property) {
        touch();
        return record(Window, Property);
    };
    calls.SetRecord = [touch, set = calls.SetRecord](TWindowHandle Window, const wchar_t* Property,
                                                     uint64_t Value) {
        touch();
        return set(Window, Property, Value);
    };
    calls.RemoveRecord = [touch, remove = calls.RemoveRecord](TWindowHandle Window, const wchar_t* Property) {
        touch();
        remove(Window, Property);
    };
    const auto peeks = std::make_shared<std::atomic<unsigned>>(0);
    calls.PeekRecord = [peeks, peek = calls.PeekRecord](TWindowHandle Window, const wchar_t* Property) {
        ++*peeks;
        return peek(Window, Property);
    };
    // 60 % is refused, after the style has been taken.
    calls.SetLayeredAttributes = RefusingAlpha(AlphaOf(60));
    AppForm->SeeThrough().SetWindowCalls(calls);

    ASSERT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(Plain)));
    ChooseOpacity(Plain, 60);
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(PumpUntil([this] { return AppForm->SeeThrough().Level(HandleFromWnd(Plain)) == 100; }, 2000));
    EXPECT_EQ(LayeredState(Plain), TLayeredState{});
    EXPECT_FALSE(CarriesRecord(Plain));
    EXPECT_THROW(AppForm->SeeThrough().SetWindowCalls(calls), Exception);

    ASSERT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(Layered)));
    const TLayeredState own = LayeredState(Layered);
    for (const int percent : {70, 80, 100}) {
        ChooseOpacity(Layered, percent);
        ASSERT_TRUE(Settled());
    }
    EXPECT_EQ(LayeredState(Layered), own);
    ChooseOpacity(Plain, 70);
    ASSERT_FALSE(AppForm->ToggleTopmost(HandleFromWnd(Plain))) << "unpinned";
    AppForm->SeeThrough().GiveBackOrphans(
        {HandleFromWnd(Plain), HandleFromWnd(Layered), HandleFromWnd(PerPixel)});
    ASSERT_TRUE(Settled());
    EXPECT_EQ(LayeredState(Plain), TLayeredState{});
    EXPECT_FALSE(CarriesRecord(Plain) || CarriesRecord(Layered));
    EXPECT_GT(touches->All, 0u);
    EXPECT_EQ(touches->OnMainThread, 0u) << "a record was read or written on the main thread";
    EXPECT_GT(*peeks, 0u) << "the unpin and the look at earlier runs ask whether a window carries a record";
}

// A refusal comes back as a posted message, after whatever the user chose meanwhile: a level the window took
// after a refused one stays chosen, shown and given back at its end, never forgotten while the window shows
// it.
TEST_F(SeeThrough, ALevelTakenAfterARefusedOneIsKeptWhenTheRefusalArrives) {
    TSeeThrough::TWindowCalls calls = AppForm->SeeThrough().WindowCalls();
    calls.SetLayeredAttributes = RefusingAlpha(AlphaOf(60));
    AppForm->SeeThrough().SetWindowCalls(calls);
    const TWindowHandle plain = HandleFromWnd(Plain);
    // The thread's work awaited without letting the refusal in, as when the main thread is busy.
    const auto worked = [] {
        for (int i = 0; i < 5000 && AppForm->SeeThrough().Busy(); ++i)
            ::Sleep(1);
        return !AppForm->SeeThrough().Busy();
    };
    ASSERT_TRUE(AppForm->SeeThrough().Set(plain, 60));
    ASSERT_TRUE(worked());
    ASSERT_TRUE(AppForm->SeeThrough().Set(plain, 70));
    ASSERT_TRUE(worked());
    ASSERT_EQ(LayeredState(Plain).Alpha, AlphaOf(70));
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(AppForm->SeeThrough().Level(plain), 70);
    ASSERT_TRUE(AppForm->SeeThrough().Set(plain, 100));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(LayeredState(Plain), TLayeredState{});
    EXPECT_FALSE(CarriesRecord(Plain));
}
