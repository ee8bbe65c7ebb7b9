// A pin's life with real windows, where the order of events is the system's: a hung window whose requests
// land together when it wakes, two copies at one window, a copy that ends while another runs, the shell's
// windows made after the start, the system's stand-in for a hung window, and what Windows refuses for rights.
#include "AppFixture.h"
#include "DynCalls.h"
#include "Processes.h"
#include "TargetProcess.h"
#include "TestWindows.h"

namespace {
// A window on a thread of its own that hangs when told to, until told to wake: its queued band requests wait
// in its queue, and land together, in order, when it wakes.
class THangingWindow {
  public:
    explicit THangingWindow(const wchar_t* Title) : FWindow(Title, Proc, this) {}
    ~THangingWindow() { Wake(); }
    THangingWindow(const THangingWindow&) = delete;
    THangingWindow& operator=(const THangingWindow&) = delete;
    HWND Handle() const { return FWindow.Handle(); }
    void Hang() {
        ::ResetEvent(FWake.get());
        ::ResetEvent(FHung.get());
        ::PostMessageW(Handle(), HangMessage, 0, 0);
        ::WaitForSingleObject(FHung.get(), 5000);
    }
    void Wake() { ::SetEvent(FWake.get()); }

  private:
    static constexpr UINT HangMessage = WM_APP + 50;
    static LRESULT CALLBACK Proc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
        auto* self = reinterpret_cast<THangingWindow*>(::GetWindowLongPtrW(Wnd, GWLP_USERDATA));
        if (self && Msg == HangMessage) {
            ::SetEvent(self->FHung.get());
            ::WaitForSingleObject(self->FWake.get(), 20000);
            return 0;
        }
        return ::DefWindowProcW(Wnd, Msg, WParam, LParam);
    }
    struct TCloseEvent {
        void operator()(HANDLE Event) const { ::CloseHandle(Event); }
    };
    std::unique_ptr<void, TCloseEvent> FHung{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::unique_ptr<void, TCloseEvent> FWake{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    TWindowOnThread FWindow;
};

// Top-level windows of a class of the test's own, destroyed with the object.
class TClassWindows {
  public:
    explicit TClassWindows(const wchar_t* ClassName) : FClass(ClassName) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = ClassName;
        ::RegisterClassW(&wc);
    }
    ~TClassWindows() {
        for (HWND wnd : FWindows)
            ::DestroyWindow(wnd);
        ::UnregisterClassW(FClass, ::GetModuleHandleW(nullptr));
    }
    TClassWindows(const TClassWindows&) = delete;
    TClassWindows& operator=(const TClassWindows&) = delete;
    HWND Add(const wchar_t* Title, DWORD ExStyle = 0) {
        HWND wnd = ::CreateWindowExW(ExStyle, FClass, Title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 300, 200,
                                     80, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        FWindows.push_back(wnd);
        return wnd;
    }

  private:
    const wchar_t* FClass;
    std::vector<HWND> FWindows;
};

// A copy of the program other than the form's, with its own mark: it runs while the object lives.
uint64_t OtherCopy() {
    return Processes::ThisProgramCopy() ^ (uint64_t(1) << 21);
}

class PinLifeTest : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        ShowMainForm();
    }
    void TearDown() override {
        if (AppForm && AppForm->RefusalHint())
            const_cast<TBalloonHint*>(AppForm->RefusalHint())->Hide();
        AppFixture::TearDown();
    }
    // The window's line, alone in the list and selected as a user's click selects it.
    static void Select(HWND Wnd, const wchar_t* Title) {
        AppForm->lbxProces->Clear();
        ClickLine(AddWindowLine(Title, Wnd));
    }
    // Out of the band, and still out after the keeping has had its chances: band, registry and caption agree.
    static void ExpectLeftForGood(HWND Wnd) {
        EXPECT_TRUE(PumpUntil([Wnd] { return !InTopmostBand(Wnd); }));
        PumpMessages(int(TPinKeeper::CheckIntervalMs) * 2 + 200);
        EXPECT_FALSE(InTopmostBand(Wnd)) << "put back";
        EXPECT_FALSE(Pinned(Wnd));
        EXPECT_EQ(PinButtonCaption(), Pin);
    }
    static constexpr int Interval = int(TPinKeeper::CheckIntervalMs);
};
} // namespace

// A pinned window hangs; the user unpins it (the request waits in its queue), pins it again long after, and
// unpins it once it answers: the band seen at the second pin was still the program's, so the last unpin
// takes the window out, and the button says so.
TEST_F(PinLifeTest, AHungWindowsUnpinHoldsOnceItAnswers) {
    THangingWindow window(L"生 hung");
    const HWND wnd = window.Handle();
    Select(wnd, L"生 hung");
    std::shared_ptr<ULONGLONG> skipped = std::make_shared<ULONGLONG>(0);
    ChangeKeeperCalls([skipped](TPinKeeper::TWindowCalls& Calls) {
        Calls.Now = [skipped] { return NowMilliseconds() + *skipped; };
    });
    PressPinButton();
    ASSERT_TRUE(PumpUntil([wnd] { return InTopmostBand(wnd); }));
    window.Hang();
    PressPinButton();
    EXPECT_EQ(PinButtonCaption(), Pin);
    ASSERT_TRUE(InTopmostBand(wnd)) << "the hung window has not moved yet";
    // An hour later by the keeper's clock, the unpin still waits in the window's queue.
    *skipped = 3600 * 1000;
    PumpMessages(Interval + 100);
    PressPinButton();
    EXPECT_TRUE(Pinned(wnd));
    EXPECT_EQ(OtherWindows::PinMarkOrigin(HandleFromWnd(wnd)), Marks::TBandOrigin::ByPin)
        << "taken for its own band";
    window.Wake();
    ASSERT_TRUE(PumpUntil([wnd] { return InTopmostBand(wnd); }));
    PumpMessages(Interval * 2);
    ASSERT_TRUE(Pinned(wnd));
    PressPinButton();
    ExpectLeftForGood(wnd);
}

// A second copy pins the window the first pinned, then unpins it; whether or not the first looked in
// between, the first lets it go, never puts it back, and its line offers to pin again.
TEST_F(PinLifeTest, TwoCopiesAgreeOnWhoseAPinIs) {
    TTargetProcess targets({L"生 two copies"});
    const HWND wnd = targets.Window(0);
    const TWindowHandle window = HandleFromWnd(wnd);
    Select(wnd, L"生 two copies");
    const Processes::TCopyBeacon running(OtherCopy());
    TPinKeeper second(OtherCopy());
    for (const bool lookBetween : {true, false}) {
        SCOPED_TRACE(lookBetween ? "the first looked between the second's pin and unpin" : "it did not");
        PressPinButton();
        ASSERT_TRUE(PumpUntil([wnd] { return InTopmostBand(wnd); }));
        ASSERT_TRUE(Pinned(wnd));
        ASSERT_TRUE(second.Toggle(window));
        EXPECT_TRUE(second.IsPinned(window));
        if (lookBetween) {
            AppForm->Pins().Check();
            EXPECT_FALSE(Pinned(wnd)) << "the first still keeps the second's pin";
            EXPECT_EQ(PinButtonCaption(), Pin);
        }
        EXPECT_FALSE(second.Toggle(window));
        ExpectLeftForGood(wnd);
    }
}

// A copy that ends while this one runs leaves its pin: the line's look takes it up, so the button offers the
// unpin its press carries out. A pin whose mark this copy cannot write over (a copy of higher rights made it)
// is not taken up, and a press says why instead of pretending.
TEST_F(PinLifeTest, AnotherCopysPinLeftAsItEndedIsOfferedAsWhatAPressDoes) {
    TTargetProcess targets({L"生 ended"});
    const HWND wnd = targets.Window(0);
    const TWindowHandle window = HandleFromWnd(wnd);
    {
        const Processes::TCopyBeacon running(OtherCopy());
        TPinKeeper other(OtherCopy());
        ASSERT_TRUE(other.Toggle(window));
        ASSERT_TRUE(PumpUntil([wnd] { return InTopmostBand(wnd); }));
        Select(wnd, L"生 ended");
        EXPECT_EQ(PinButtonCaption(), Pin) << "a running copy's pin is its own";
    }
    // Its line looked at again: higher rights keep this copy from writing its mark.
    ChangeKeeperCalls([](TPinKeeper::TWindowCalls& Calls) {
        Calls.SetPinMark = [](TWindowHandle, uint64_t) {
            ::SetLastError(ERROR_ACCESS_DENIED);
            return false;
        };
    });
    Select(wnd, L"生 ended");
    EXPECT_FALSE(Pinned(wnd));
    EXPECT_EQ(PinButtonCaption(), Pin);
    PressPinButton();
    EXPECT_FALSE(Pinned(wnd));
    PumpMessages(Interval);
    EXPECT_TRUE(InTopmostBand(wnd)) << "a pin it cannot end was ended";
    ASSERT_TRUE(AppForm->RefusalHint() && AppForm->RefusalHint()->Shown());
    EXPECT_NE(RefusalText().find(L"管理员"), std::wstring::npos);
    const_cast<TBalloonHint*>(AppForm->RefusalHint())->Hide();

    // The next refresh looks at its lines: the copy met running has ended since.
    ChangeKeeperCalls([](TPinKeeper::TWindowCalls& Calls) { Calls.SetPinMark = OtherWindows::SetPinMark; });
    AppForm->RefreshWindows();
    EXPECT_TRUE(Pinned(wnd));
    ASSERT_GE(LineOf(wnd), 0);
    ClickLine(LineOf(wnd));
    EXPECT_EQ(PinButtonCaption(), Unpin);
    PressPinButton();
    EXPECT_TRUE(PumpUntil([wnd] { return !InTopmostBand(wnd); }));
    EXPECT_EQ(PinButtonCaption(), Pin);
}

// An unpin Windows refuses (a window that came under higher rights) keeps the pin it could not end, and is
// said as a refused pin is.
TEST_F(PinLifeTest, AnUnpinRefusedForRightsKeepsThePinAndIsSaid) {
    TTargetProcess targets({L"生 refused"});
    const HWND wnd = targets.Window(0);
    Select(wnd, L"生 refused");
    PressPinButton();
    ASSERT_TRUE(PumpUntil([wnd] { return InTopmostBand(wnd); }));
    ChangeKeeperCalls([](TPinKeeper::TWindowCalls& Calls) {
        Calls.RequestBand = [](TWindowHandle Window, bool Topmost, bool Activate) {
            if (Topmost)
                return OtherWindows::RequestBand(Window, Topmost, Activate);
            ::SetLastError(ERROR_ACCESS_DENIED);
            return false;
        };
    });
    PressPinButton();
    EXPECT_TRUE(Pinned(wnd));
    EXPECT_EQ(PinButtonCaption(), Unpin);
    ASSERT_TRUE(AppForm->RefusalHint() && AppForm->RefusalHint()->Shown());
    EXPECT_NE(RefusalText().find(L"管理员"), std::wstring::npos);
    PumpMessages(Interval + 100);
    EXPECT_TRUE(Pinned(wnd)) << "the keeping let go of a pin it could not end";
    EXPECT_TRUE(InTopmostBand(wnd));
}

// The shell's windows are never listed or pinned however many helper windows come first, and a taskbar made
// after the start (a monitor plugged in) is told by its class. A program's own window that happens to use the
// desktop helper's class name is an ordinary window.
TEST_F(PinLifeTest, ATaskbarMadeLaterBehindTwoDozenHelpersIsNeverATarget) {
    TClassWindows helpers(L"WorkerW");
    for (int i = 0; i < 24; ++i)
        helpers.Add(L"");
    const HWND ownHelper = helpers.Add(L"生 a program's own WorkerW");
    AppForm->RefreshWindows();
    TClassWindows taskbars(L"Shell_SecondaryTrayWnd");
    const HWND taskbar = taskbars.Add(L"生 taskbar", WS_EX_TOPMOST);
    // Unknown to the set until the next refresh.
    EXPECT_FALSE(AppForm->ToggleTopmost(HandleFromWnd(taskbar)));
    ::SetForegroundWindow(taskbar);
    AppForm->hotKeyPress(nullptr);
    EXPECT_FALSE(Pinned(taskbar));
    EXPECT_EQ(AppForm->TopmostList().Count(), 0);
    AppForm->RefreshWindows();
    EXPECT_LT(LineOf(taskbar), 0) << "the taskbar is listed";
    EXPECT_GE(LineOf(ownHelper), 0);
}

// F8 or pointing at the system's stand-in for a hung window means the hung window behind it; where the system
// cannot tell which, the stand-in is said to be a window that does not answer, not one of higher rights.
TEST_F(PinLifeTest, TheStandInOfAHungWindowMeansTheHungWindow) {
    static HWND hungWindow = nullptr;
    THangingWindow hung(L"生 behind the ghost");
    hungWindow = hung.Handle();
    TClassWindows ghosts(L"Ghost");
    const HWND ghost = ghosts.Add(L"生 behind the ghost (Not Responding)");
    {
        dyn::TStandIn<HWND(WINAPI*)(HWND)> standIn(dyn::Functions.HungWindowFromGhostWindow,
                                                   [](HWND) { return hungWindow; });
        ::SetForegroundWindow(ghost);
        AppForm->hotKeyPress(nullptr);
        EXPECT_TRUE(Pinned(hungWindow));
        EXPECT_FALSE(Pinned(ghost));
        AppForm->UnpinAll();
    }
    dyn::TStandIn<HWND(WINAPI*)(HWND)> none(dyn::Functions.HungWindowFromGhostWindow,
                                            [](HWND) -> HWND { return nullptr; });
    ::SetForegroundWindow(ghost);
    AppForm->hotKeyPress(nullptr);
    EXPECT_EQ(AppForm->TopmostList().Count(), 0);
    EXPECT_FALSE(InTopmostBand(ghost));
    ASSERT_TRUE(AppForm->RefusalHint() && AppForm->RefusalHint()->Shown());
    EXPECT_NE(RefusalText().find(L"没有响应"), std::wstring::npos);
}

// "全部还原(&U)" offers itself in both menus exactly while something is pinned.
TEST_F(PinLifeTest, UnpinAllIsOfferedExactlyWhileSomethingIsPinned) {
    TTargetProcess targets({L"生 unpin all"});
    const HWND wnd = targets.Window(0);
    Select(wnd, L"生 unpin all");
    const auto offered = [] {
        OpenListMenu();
        AppForm->pmeuTray->OnPopup(AppForm->pmeuTray);
        return std::pair{AppForm->miRestoreAllProcs->Enabled, AppForm->miRestoreAllWins->Enabled};
    };
    EXPECT_EQ(offered(), std::pair(false, false));
    PressPinButton();
    EXPECT_EQ(offered(), std::pair(true, true));
    AppForm->UnpinAll();
    EXPECT_EQ(offered(), std::pair(false, false));
}

// A pinned window that left the band while the user pointed is put back as soon as pointing ends, well
// within one check's interval.
TEST_F(PinLifeTest, APinThatLeftWhileTheUserPointedIsBackRightAfter) {
    TTargetProcess targets({L"生 pointing"});
    const HWND wnd = targets.Window(0);
    Select(wnd, L"生 pointing");
    PressPinButton();
    ASSERT_TRUE(PumpUntil([wnd] { return InTopmostBand(wnd); }));
    PumpMessages(Interval);
    AppForm->StartPicking(Interval * 2);
    ::SetWindowPos(wnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    PumpMessages(Interval + 200);
    EXPECT_FALSE(InTopmostBand(wnd)) << "put back while the user pointed";
    // Pointing ends by its time; the put-back follows at once.
    ASSERT_TRUE(PumpUntil([] { return !AppForm->pickWindow->Active(); }, Interval * 2));
    EXPECT_TRUE(PumpUntil([wnd] { return InTopmostBand(wnd); }, Interval / 2));
    EXPECT_TRUE(Pinned(wnd));
}

// An owner tree of real windows has one pin state: unpinning one of its windows unpins the others, and one
// that was on top by its own program's choice when pinned stays on top.
TEST_F(PinLifeTest, AnOwnerTreeUnpinnedLeavesAWindowOnTopOfItsOwnThere) {
    TClassWindows windows(L"KestrowPinLifeTree");
    const HWND owner = windows.Add(L"生 owner");
    const auto owned = [owner](const wchar_t* Title, DWORD ExStyle) {
        return ::CreateWindowExW(ExStyle, L"KestrowPinLifeTree", Title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 320,
                                 320, 200, 80, owner, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    };
    // Owned windows go with their owner.
    const HWND mine = owned(L"生 owned, pinned", 0);
    const HWND onTopOfItsOwn = owned(L"生 owned, on top of its own", WS_EX_TOPMOST);
    ASSERT_TRUE(InTopmostBand(onTopOfItsOwn));
    ASSERT_EQ(OtherWindows::RootOwner(HandleFromWnd(mine)), HandleFromWnd(owner));
    ASSERT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(mine)));
    ASSERT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(onTopOfItsOwn)));
    EXPECT_FALSE(AppForm->ToggleTopmost(HandleFromWnd(mine)));
    EXPECT_FALSE(Pinned(onTopOfItsOwn));
    // Where the owned windows' bands then stand is the window manager's: Wine keeps a window owned beside a
    // topmost one in the band, Windows moves the tree as one. Only the band of its own is the pin's business.
    PumpMessages(Interval + 200);
    EXPECT_TRUE(InTopmostBand(onTopOfItsOwn)) << "its own band was taken with the tree's pin";
    EXPECT_EQ(AppForm->TopmostList().Count(), 0);
}
