// The keeping of pins: a pinned window that leaves the topmost band is put back, one that insists is let go,
// a closed one or a handle now of another window is forgotten, an unpinned one is left alone, and nothing
// runs while nothing is pinned. The windows belong to another process, as the program's usually do; the check
// runs on this thread's form, so the tests pump messages while they wait.
#include "AppFixture.h"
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
    static bool Pinned(HWND Wnd) { return AppForm->IsTopmost(HandleFromWnd(Wnd)); }
    // Another program's own move out of the band, as a window that makes itself a normal window does.
    static void LeaveBand(HWND Wnd) {
        ::SetWindowPos(Wnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ASSERT_FALSE(InTopmostBand(Wnd));
    }
    // The form's timer as the system sees it, not as the keeper says: KillTimer fails for a timer that
    // does not run. It is set again if it ran.
    static bool TimerRuns() {
        if (!::KillTimer(AppForm->Handle(), TPinKeeper::KeepTimerId))
            return false;
        ::SetTimer(AppForm->Handle(), TPinKeeper::KeepTimerId, TPinKeeper::CheckIntervalMs, nullptr);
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

// The fifth departure within ten seconds lets the window go: it leaves the registry, stays out of the band,
// and the pin button offers to pin it again. Another pinned window is still kept.
TEST_F(Keeping, WindowThatKeepsLeavingIsLetGo) {
    ShowMainForm();
    AppForm->lbxProces->Clear();
    AddWindowLine(WindowText(A), A);
    AppForm->lbxProces->SetItemIndex(0);
    AppForm->ToggleSelected();
    ASSERT_TRUE(Pinned(A));
    ASSERT_EQ(AppForm->btnTopmost->Caption(), L"还原(&T)");
    AppForm->ToggleTopmost(HandleFromWnd(B));

    // A itself leaves the band whenever it finds itself back in it.
    TDebugOutput trace;
    const auto start = TClock::now();
    int departures = 0;
    while (Pinned(A) && TClock::now() - start < std::chrono::seconds(10)) {
        LeaveBand(A);
        ++departures;
        ASSERT_TRUE(PumpUntil([this] { return InTopmostBand(A) || !Pinned(A); }, 1000)) << departures;
    }
    EXPECT_FALSE(Pinned(A)) << "let go within ten seconds";
    EXPECT_GE(departures, 5);
    EXPECT_EQ(trace.Count({"let go"}), 1u) << "the letting go leaves a trace";
    PumpMessages(600);
    EXPECT_FALSE(InTopmostBand(A)) << "not fought any more";
    EXPECT_EQ(AppForm->btnTopmost->Caption(), L"置顶(&T)");
    EXPECT_TRUE(Pinned(B));
    LeaveBand(B);
    EXPECT_TRUE(PumpUntil([this] { return InTopmostBand(B); }, 1000));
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
             ::SendMessageW(AppForm->Handle(), WM_HOTKEY, WPARAM(AppForm->HotKeyId()), MAKELPARAM(0, VK_F8));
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
        ASSERT_FALSE(InTopmostBand(A));
        PumpMessages(700);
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
    EXPECT_TRUE(PumpUntil([this] { return !Pinned(A); }, 1000));
    EXPECT_FALSE(::IsWindow(A));
    EXPECT_EQ(AppForm->TopmostList().Count(), 1);
    EXPECT_TRUE(Pinned(B));
    ::PostMessageW(B, WM_CLOSE, 0, 0);
    EXPECT_TRUE(PumpUntil([] { return AppForm->TopmostList().Count() == 0; }, 1000));
    EXPECT_FALSE(AppForm->Pins().Keeping());
}

// A handle the window manager gave to a new window comes with another thread. Wine never hands the same
// handle out again, so the keeper is shown another owner for it: the entry goes and the window is not put
// on top, whatever band it is in.
TEST_F(Keeping, HandleNowOfAnotherWindowIsForgottenAndNotPutOnTop) {
    AppForm->ToggleTopmost(HandleFromWnd(A));
    AppForm->ToggleTopmost(HandleFromWnd(B));
    const TWindowHandle takenA = HandleFromWnd(A), takenB = HandleFromWnd(B);
    AppForm->Pins().IdentityOf = [takenA, takenB](TWindowHandle Window) {
        wm::TWindowIdentity identity = wm::WindowIdentity(Window);
        if (Window == takenA || Window == takenB)
            identity.ThreadId += 1;
        return identity;
    };
    // The toggle of a taken-over handle pins the new window; it does not unpin it for its predecessor.
    EXPECT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(B)));
    EXPECT_TRUE(InTopmostBand(B));
    LeaveBand(A);
    EXPECT_TRUE(PumpUntil([this] { return !Pinned(A); }, 1000));
    PumpMessages(900);
    EXPECT_FALSE(InTopmostBand(A));
    EXPECT_TRUE(Pinned(B));
}
} // namespace
