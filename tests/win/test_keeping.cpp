// The keeping of pins: a pinned window that leaves the topmost band is put back, one that insists is let go,
// a closed one or a handle now of another window is forgotten, an unpinned one is left alone, and nothing
// runs while nothing is pinned. The windows belong to another process, as the program's usually do; the check
// runs on this thread's form, so the tests pump messages while they wait.
#include "AppFixture.h"
#include "BandNotices.h"
#include "DebugOutput.h"
#include "TargetProcess.h"
#include "TestWindows.h"

namespace {
using TClock = std::chrono::steady_clock;

class Keeping : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        FTargets = std::make_unique<TTargetProcess>(std::vector<std::wstring>{L"守 甲", L"守 乙"});
        A = FTargets->Window(0);
        B = FTargets->Window(1);
    }
    void TearDown() override {
        FTargets.reset();
        AppFixture::TearDown();
    }
    // Another program's own move out of the band, as a window that makes itself a normal window does.
    static void LeaveBand(HWND Wnd) {
        ::SetWindowPos(Wnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ASSERT_FALSE(InTopmostBand(Wnd));
    }
    // The keeper's timer as the system sees it, not as the keeper says: KillTimer fails for a timer that
    // does not run. It is set again if it ran.
    static bool TimerRuns() {
        const HWND keeper = AppForm->Pins().Handle();
        if (!::KillTimer(keeper, TPinKeeper::KeepTimerId))
            return false;
        ::SetTimer(keeper, TPinKeeper::KeepTimerId, TPinKeeper::CheckIntervalMs, nullptr);
        return true;
    }
    std::unique_ptr<TTargetProcess> FTargets;
    HWND A = nullptr, B = nullptr;
};

TEST_F(Keeping, NothingRunsWhileNothingIsPinned) {
    EXPECT_FALSE(TimerRuns());
    EXPECT_FALSE(AppForm->Pins().Keeping());
    AppForm->ToggleTopmost(HandleFromWnd(A));
    AppForm->ToggleTopmost(HandleFromWnd(B));
    EXPECT_TRUE(TimerRuns());
    AppForm->ToggleTopmost(HandleFromWnd(A));
    EXPECT_TRUE(TimerRuns()) << "B is still pinned";
    AppForm->ToggleTopmost(HandleFromWnd(B));
    EXPECT_FALSE(TimerRuns());
    EXPECT_FALSE(AppForm->Pins().Keeping());
    // The notice hooks come and go with the keeping: cycles of pins leave none behind and stack none up.
    AppForm->ToggleTopmost(HandleFromWnd(A));
    const size_t hooks = AppForm->Pins().HookCount();
    EXPECT_GT(hooks, 0u);
    for (int cycle = 0; cycle < 3; ++cycle) {
        AppForm->ToggleTopmost(HandleFromWnd(A));
        EXPECT_EQ(AppForm->Pins().HookCount(), 0u);
        AppForm->ToggleTopmost(HandleFromWnd(A));
        EXPECT_EQ(AppForm->Pins().HookCount(), hooks);
    }
}

TEST_F(Keeping, PinnedWindowThatLeavesTheBandIsPutBackWithinASecond) {
    ASSERT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(A)));
    ASSERT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(B)));
    for (HWND wnd : {A, B, A}) {
        PumpMessages(1100); // past the time a request is given, so each departure is a new one
        LeaveBand(wnd);
        const auto start = TClock::now();
        EXPECT_TRUE(PumpUntil([wnd] { return InTopmostBand(wnd); }, 1000));
        std::printf(
            "[ keeping  ] put back after %lld ms\n",
            static_cast<long long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - start).count()));
        EXPECT_TRUE(Pinned(wnd));
    }
    // Put back without being activated: the user's foreground window stays where it was.
    EXPECT_NE(::GetForegroundWindow(), A);
    EXPECT_EQ(AppForm->TopmostList().Count(), 2);
}

// A window that leaves the band again soon after each put-back is let go at its fifth departure in a row: it
// leaves the registry, stays out of the band, and the pin button offers to pin it again. Another pinned
// window is still kept.
TEST_F(Keeping, WindowThatKeepsLeavingIsLetGoAtItsFifthDeparture) {
    ShowMainForm();
    AppForm->lbxProces->Clear();
    AddWindowLine(WindowText(A), A);
    AppForm->lbxProces->SetItemIndex(0);
    AppForm->ToggleSelected();
    ASSERT_TRUE(Pinned(A));
    ASSERT_EQ(PinButtonCaption(), Unpin);
    AppForm->ToggleTopmost(HandleFromWnd(B));

    // A stays back long enough for a check to see it, then leaves again.
    TDebugOutput trace;
    int departures = 0;
    while (Pinned(A) && departures < 8) {
        PumpMessages(int(TPinKeeper::CheckIntervalMs) + 100);
        LeaveBand(A);
        ++departures;
        ASSERT_TRUE(PumpUntil([this] { return InTopmostBand(A) || !Pinned(A); }, 2000)) << departures;
    }
    EXPECT_FALSE(Pinned(A));
    EXPECT_EQ(departures, 5) << "the fifth departure in a row, as the README says";
    EXPECT_EQ(trace.Count({"let go"}), 1u) << "the letting go leaves a trace";
    PumpMessages(int(TPinKeeper::CheckIntervalMs) * 2);
    EXPECT_FALSE(InTopmostBand(A)) << "not fought any more";
    EXPECT_EQ(PinButtonCaption(), Pin);
    EXPECT_TRUE(Pinned(B));
    LeaveBand(B);
    EXPECT_TRUE(PumpUntil([this] { return InTopmostBand(B); }, 1500));
}

// Only departures soon after each return make a row: a window that stayed back ReturnMemoryMs starts afresh,
// so one pinned for hours is never let go for departures spread over them, while one that leaves soon after
// each put-back is let go at the fifth. The keeper's clock is moved on instead of waiting.
TEST_F(Keeping, OnlyDeparturesSoonAfterEachReturnMakeARow) {
    ULONGLONG skipped = 0;
    ChangeKeeperCalls([&skipped](TPinKeeper::TWindowCalls& Calls) {
        Calls.Now = [&skipped] { return NowMilliseconds() + skipped; };
    });
    constexpr ULONGLONG Soon = 1000, Long = TPinKeeper::ReturnMemoryMs + 1000, Hour = 3600 * 1000;
    const struct {
        const char* Case;
        std::vector<ULONGLONG> Stays; // how long the window stays back before each departure
        int LetGoAt;                  // the departure that lets it go; 0: kept throughout
    } cases[] = {
        {"back for an hour each time", {Hour, Hour, Hour, Hour, Hour, Hour, Hour}, 0},
        {"back for a second each time",
         {Soon, Soon, Soon, Soon, Soon, Soon},
         int(TPinKeeper::DeparturesToLetGo)},
        {"a row broken by one long stay", {Soon, Soon, Soon, Soon, Long, Soon, Soon, Soon}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        ASSERT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(A)));
        int departures = 0;
        for (const ULONGLONG stay : c.Stays) {
            // A check sees the window back, then it stays.
            AppForm->Pins().Check();
            skipped += stay;
            LeaveBand(A);
            ++departures;
            AppForm->Pins().Check();
            ASSERT_TRUE(PumpUntil([this] { return InTopmostBand(A) || !Pinned(A); }, 2000)) << departures;
            if (!Pinned(A))
                break;
        }
        EXPECT_EQ(Pinned(A), c.LetGoAt == 0);
        if (c.LetGoAt)
            EXPECT_EQ(departures, c.LetGoAt);
        else
            ASSERT_FALSE(AppForm->ToggleTopmost(HandleFromWnd(A)));
        ASSERT_TRUE(PumpUntil([this] { return !InTopmostBand(A); }, 1000));
    }
}

// However it was unpinned, a window is never put back: its band is the user's again.
TEST_F(Keeping, WindowUnpinnedHereIsLeftAlone) {
    ShowMainForm();
    AppForm->lbxProces->Clear();
    AddWindowLine(WindowText(A), A);
    auto trayItem = std::make_unique<TMenuItem>();
    trayItem->Tag = TagFromHandle(HandleFromWnd(A));
    const struct {
        const char* Route;
        std::function<void()> Toggle;
    } routes[] = {
        {"pin button",
         [] {
             AppForm->lbxProces->SetItemIndex(0);
             AppForm->ToggleSelected();
         }},
        {"tray submenu", [&trayItem] { AppForm->WinProcItemClick(trayItem.get()); }},
        {"F8",
         [this] {
             ::SetForegroundWindow(A);
             ASSERT_TRUE(PumpUntil([this] { return ::GetForegroundWindow() == A; }));
             ::SendMessageW(AppForm->hotKey->Handle(), WM_HOTKEY, WPARAM(AppForm->hotKey->Id()),
                            MAKELPARAM(0, VK_F8));
         }},
    };
    // B keeps the keeping running throughout.
    AppForm->ToggleTopmost(HandleFromWnd(B));
    for (const auto& route : routes) {
        SCOPED_TRACE(route.Route);
        route.Toggle();
        ASSERT_TRUE(Pinned(A));
        route.Toggle();
        ASSERT_FALSE(Pinned(A));
        ASSERT_TRUE(PumpUntil([this] { return !InTopmostBand(A); }, 1000));
        PumpMessages(int(TPinKeeper::CheckIntervalMs) * 2);
        EXPECT_FALSE(InTopmostBand(A));
    }
    EXPECT_TRUE(Pinned(B));
}

// A closed window leaves the registry at the next check, not at its next toggle; with the last one gone the
// keeping stops.
TEST_F(Keeping, ClosedWindowLeavesTheRegistryAtTheNextCheck) {
    AppForm->ToggleTopmost(HandleFromWnd(A));
    AppForm->ToggleTopmost(HandleFromWnd(B));
    ::PostMessageW(A, WM_CLOSE, 0, 0);
    EXPECT_TRUE(PumpUntil([this] { return TimesInRegistry(A) == 0; }, 1500));
    EXPECT_FALSE(::IsWindow(A));
    EXPECT_EQ(AppForm->TopmostList().Count(), 1);
    EXPECT_TRUE(Pinned(B));
    ::PostMessageW(B, WM_CLOSE, 0, 0);
    EXPECT_TRUE(PumpUntil([] { return AppForm->TopmostList().Count() == 0; }, 1500));
    EXPECT_FALSE(AppForm->Pins().Keeping());
}

// A handle the window manager gave to a new window comes with another thread. Wine never hands the same
// handle out again, so the keeper is shown another owner for it. The newcomer never reads as pinned; out of
// the band it is forgotten at the next check and not put on top, in the band within a whole check; a toggle
// of it pins it afresh.
TEST_F(Keeping, HandleNowOfAnotherWindowIsForgottenAndNotPutOnTop) {
    TTargetProcess more({L"守 丙"});
    const HWND C = more.Window(0);
    for (HWND wnd : {A, B, C})
        AppForm->ToggleTopmost(HandleFromWnd(wnd));
    ChangeKeeperCalls([taken = std::vector{HandleFromWnd(A), HandleFromWnd(B), HandleFromWnd(C)}](
                          TPinKeeper::TWindowCalls& Calls) {
        Calls.IdentityOf = [taken](TWindowHandle Window) {
            OtherWindows::TWindowIdentity identity = OtherWindows::WindowIdentity(Window);
            if (std::find(taken.begin(), taken.end(), Window) != taken.end())
                identity.ThreadId += 1;
            return identity;
        };
    });
    for (HWND wnd : {A, B, C})
        EXPECT_FALSE(Pinned(wnd)) << "a caption or a mark never shows a stranger as pinned";
    EXPECT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(B)));
    EXPECT_TRUE(InTopmostBand(B));
    LeaveBand(A);
    EXPECT_TRUE(PumpUntil([this] { return TimesInRegistry(A) == 0; }, 1500));
    // C stays in the band: only the whole check, every sixth, asks whose it is.
    EXPECT_TRUE(PumpUntil([C] { return TimesInRegistry(C) == 0; },
                          int(TPinKeeper::CheckIntervalMs * (TPinKeeper::IdentityEveryChecks + 1))));
    PumpMessages(900);
    EXPECT_FALSE(InTopmostBand(A));
    EXPECT_TRUE(Pinned(B));
}
// The keeper needs nothing of the program: its own window receives its timer and the windows' answers, with
// no application object and no main window to hand them on.
TEST(KeeperAlone, AKeeperKeepsAPinOnItsOwn) {
    ASSERT_EQ(Application, nullptr);
    TTargetProcess targets({L"独 甲"});
    const HWND target = targets.Window(0);
    {
        TPinKeeper keeper;
        EXPECT_TRUE(keeper.Toggle(HandleFromWnd(target)));
        EXPECT_TRUE(keeper.Keeping());
        ::SetWindowPos(target, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        EXPECT_TRUE(PumpUntil([target] { return InTopmostBand(target); }, 1500)) << "put back";
        EXPECT_FALSE(keeper.Toggle(HandleFromWnd(target)));
        EXPECT_FALSE(keeper.Keeping());
    }
    EXPECT_TRUE(PumpUntil([target] { return !InTopmostBand(target); }, 1000));
}

// The platform's notices come from every window of the desktop; only those that may concern a pinned window
// go on to the walk through the thread's windows and the check. Wine delivers none of them for another
// thread's windows, so the callback is given them as Windows would.
TEST(KeeperNotices, OnlyNoticesThatMayConcernAPinGoOnToTheCheck) {
    const std::wstring cls = RegisterTestClass(nullptr);
    TTestWindow pinned(cls, L"通知 钉"), unpinned(cls, L"通知 否");
    TPinKeeper keeper;
    ASSERT_TRUE(keeper.Toggle(HandleFromWnd(pinned.Handle())));
    // Made after the pin: under Wine a window that owns another does not take the band.
    TTestWindow owned(cls, L"通知 从", WS_POPUP | WS_VISIBLE, pinned.Handle());
    const HWND control = ::CreateWindowExW(0, L"BUTTON", L"子", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20,
                                           pinned.Handle(), nullptr, nullptr, nullptr);
    ASSERT_TRUE(control);
    const HWND desktop = ::GetDesktopWindow(), P = pinned.Handle(), U = unpinned.Handle();
    const struct {
        const char* Case;
        DWORD Event;
        HWND Wnd;
        LONG IdObject, IdChild;
        bool Taken;
    } cases[] = {
        {"the pinned window comes to the front", EVENT_SYSTEM_FOREGROUND, P, OBJID_WINDOW, CHILDID_SELF,
         true},
        {"a window it owns comes to the front", EVENT_SYSTEM_FOREGROUND, owned.Handle(), OBJID_WINDOW,
         CHILDID_SELF, true},
        {"the pinned window comes back from the taskbar", EVENT_SYSTEM_MINIMIZEEND, P, OBJID_WINDOW,
         CHILDID_SELF, true},
        {"the top-level windows' order changed", EVENT_OBJECT_REORDER, desktop, OBJID_CLIENT, CHILDID_SELF,
         true},
        {"the pinned window moved in the order", EVENT_OBJECT_REORDER, P, OBJID_WINDOW, CHILDID_SELF, true},
        {"another window comes to the front", EVENT_SYSTEM_FOREGROUND, U, OBJID_WINDOW, CHILDID_SELF, false},
        {"another window comes back", EVENT_SYSTEM_MINIMIZEEND, U, OBJID_WINDOW, CHILDID_SELF, false},
        {"another window moved in the order", EVENT_OBJECT_REORDER, U, OBJID_WINDOW, CHILDID_SELF, false},
        {"the pinned window's children moved", EVENT_OBJECT_REORDER, P, OBJID_CLIENT, CHILDID_SELF, false},
        {"a control's items moved", EVENT_OBJECT_REORDER, control, OBJID_CLIENT, CHILDID_SELF, false},
        {"a child window of the pinned one", EVENT_OBJECT_REORDER, control, OBJID_WINDOW, CHILDID_SELF,
         false},
        {"a part of the pinned window", EVENT_SYSTEM_FOREGROUND, P, OBJID_WINDOW, 3, false},
        {"an object of the pinned window", EVENT_SYSTEM_FOREGROUND, P, OBJID_CLIENT, CHILDID_SELF, false},
        {"no window", EVENT_OBJECT_REORDER, nullptr, OBJID_WINDOW, CHILDID_SELF, false},
    };
    for (const auto& notice : cases) {
        SCOPED_TRACE(notice.Case);
        const unsigned before = keeper.NoticesTaken();
        BandNotices::Notice(nullptr, notice.Event, notice.Wnd, notice.IdObject, notice.IdChild, 0, 0);
        EXPECT_EQ(keeper.NoticesTaken() - before, notice.Taken ? 1u : 0u);
    }
    // However many came past, one check waits in the queue.
    MSG msg;
    int waiting = 0;
    while (::PeekMessageW(&msg, keeper.Handle(), TPinKeeper::CM_KEEPPINS, TPinKeeper::CM_KEEPPINS, PM_REMOVE))
        ++waiting;
    EXPECT_EQ(waiting, 1);
    // With nothing pinned, no keeper is there to be told.
    ASSERT_FALSE(keeper.Toggle(HandleFromWnd(P)));
    const unsigned before = keeper.NoticesTaken();
    BandNotices::Notice(nullptr, EVENT_OBJECT_REORDER, desktop, OBJID_CLIENT, CHILDID_SELF, 0, 0);
    EXPECT_EQ(keeper.NoticesTaken(), before);
    EXPECT_FALSE(
        ::PeekMessageW(&msg, keeper.Handle(), TPinKeeper::CM_KEEPPINS, TPinKeeper::CM_KEEPPINS, PM_REMOVE));
}
} // namespace
