// Whose band a pinned window is in: a window on top by its own program's choice keeps its band when its pin
// ends, by every route, while a window put on top by the program, in this run or an earlier one, goes back to
// the normal band. The mark on the window tells the two apart; it is read from outside, as a new copy reads
// it.
#include "AppFixture.h"
#include "TargetProcess.h"
#include "TestWindows.h"

namespace {
using Marks::TBandOrigin;

class OwnBand : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        FTargets = std::make_unique<TTargetProcess>(std::vector<std::wstring>{L"带 甲", L"topmost:带 自"});
        A = FTargets->Window(0);
        Own = FTargets->Window(1);
        ASSERT_TRUE(InTopmostBand(Own));
    }
    void TearDown() override {
        FTargets.reset();
        AppFixture::TearDown();
    }
    // The hot key's notice, as the window manager sends it, with the window in front.
    static void PressF8On(HWND Wnd) {
        ::SetForegroundWindow(Wnd);
        ASSERT_TRUE(PumpUntil([Wnd] { return ::GetForegroundWindow() == Wnd; }));
        ::SendMessageW(AppForm->hotKey->Handle(), WM_HOTKEY, WPARAM(AppForm->hotKey->Id()),
                       MAKELPARAM(0, VK_F8));
    }
    // Long enough for a window's move to land and for the keeping to look twice.
    static void Settle() { PumpMessages(int(TPinKeeper::CheckIntervalMs) * 2); }
    std::unique_ptr<TTargetProcess> FTargets;
    HWND A = nullptr, Own = nullptr;
};

TEST_F(OwnBand, AWindowOnTopByItsOwnChoiceStaysThereWhenItsPinEndsByAnyRoute) {
    ShowMainForm();
    List().Clear();
    AddWindowLine(WindowText(Own), Own);
    auto trayItem = std::make_unique<TMenuItem>();
    trayItem->Tag = TagFromHandle(HandleFromWnd(Own));
    const struct {
        const char* Route;
        std::function<void()> Pin, Unpin;
    } routes[] = {
        {"pin button", [] { AppForm->ToggleSelected(); }, [] { AppForm->ToggleSelected(); }},
        {"tray submenu", [&trayItem] { AppForm->WinProcItemClick(trayItem.get()); },
         [&trayItem] { AppForm->WinProcItemClick(trayItem.get()); }},
        {"F8", [this] { PressF8On(Own); }, [this] { PressF8On(Own); }},
        {"unpin all", [] { AppForm->ToggleSelected(); }, [] { AppForm->UnpinAll(); }},
    };
    List().SetItemIndex(0);
    for (const auto& route : routes) {
        SCOPED_TRACE(route.Route);
        route.Pin();
        ASSERT_TRUE(Pinned(Own));
        EXPECT_TRUE(InTopmostBand(Own));
        EXPECT_EQ(OtherWindows::PinMarkOrigin(HandleFromWnd(Own)), Marks::TBandOrigin::OwnChoice)
            << "its band is marked as its own";
        route.Unpin();
        ASSERT_FALSE(Pinned(Own));
        Settle();
        EXPECT_TRUE(InTopmostBand(Own)) << "the pin's end took away a band it never gave";
        EXPECT_EQ(OtherWindows::PinMarkOrigin(HandleFromWnd(Own)), Marks::TBandOrigin::None)
            << "the mark goes with the pin";
    }
}

// Beside it, a window the program put on top goes back with the same unpinning.
TEST_F(OwnBand, UnpinAllGivesBackOnlyTheBandItGave) {
    ASSERT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(A)));
    ASSERT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(Own)));
    EXPECT_EQ(OtherWindows::PinMarkOrigin(HandleFromWnd(A)), Marks::TBandOrigin::ByPin);
    AppForm->UnpinAll();
    EXPECT_TRUE(PumpUntil([this] { return !InTopmostBand(A); }, 1000));
    Settle();
    EXPECT_TRUE(InTopmostBand(Own));
    for (HWND wnd : {A, Own})
        EXPECT_EQ(OtherWindows::PinMarkOrigin(HandleFromWnd(wnd)), Marks::TBandOrigin::None);
}

// A pin outlives the copy that made it, and so does its mark: a new copy (a keeper made afresh) finds the
// window on top with the mark, knows the band as one it gave, and its unpin takes the window out for real.
// A window that was on top on its own when an earlier copy pinned it is still its own.
TEST_F(OwnBand, AnEarlierCopysPinIsUnpinnedForReal) {
    {
        TPinKeeper earlier;
        ASSERT_TRUE(earlier.Toggle(HandleFromWnd(A)));
        ASSERT_TRUE(earlier.Toggle(HandleFromWnd(Own)));
    }
    ASSERT_TRUE(InTopmostBand(A)) << "pins outlive the keeper";
    ASSERT_EQ(OtherWindows::PinMarkOrigin(HandleFromWnd(A)), Marks::TBandOrigin::ByPin);
    ASSERT_EQ(OtherWindows::PinMarkOrigin(HandleFromWnd(Own)), Marks::TBandOrigin::OwnChoice);
    for (HWND wnd : {A, Own}) {
        EXPECT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(wnd)));
        EXPECT_FALSE(AppForm->ToggleTopmost(HandleFromWnd(wnd)));
    }
    EXPECT_TRUE(PumpUntil([this] { return !InTopmostBand(A); }, 1000));
    Settle();
    EXPECT_FALSE(InTopmostBand(A));
    EXPECT_TRUE(InTopmostBand(Own));
}

// A window that gives up a band of its own while it is pinned is put back by the keeping, and from then on
// the band is the program's: the pin's end takes it away, as the user's last wishes had it.
TEST_F(OwnBand, AWindowPutBackByTheKeepingLeavesTheBandWithItsPin) {
    ASSERT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(Own)));
    PumpMessages(int(TPinKeeper::CheckIntervalMs) + 100);
    ::SetWindowPos(Own, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_TRUE(PumpUntil([this] { return InTopmostBand(Own); }, 1500)) << "put back";
    EXPECT_EQ(OtherWindows::PinMarkOrigin(HandleFromWnd(Own)), Marks::TBandOrigin::ByPin);
    EXPECT_FALSE(AppForm->ToggleTopmost(HandleFromWnd(Own)));
    EXPECT_TRUE(PumpUntil([this] { return !InTopmostBand(Own); }, 1000));
}
// A pin whose request lands only after the unpin that followed it (a busy window takes its requests late):
// the window seen in the band at the next pin is there by the program's doing, not by its own choice, so the
// unpin after it takes it out again.
TEST_F(OwnBand, APinThatLandsLateIsNotTakenForTheWindowsOwnBand) {
    std::vector<std::pair<HWND, bool>> queued; // band requests the window has not carried out yet
    ChangeKeeperCalls([&queued](TPinKeeper::TWindowCalls& Calls) {
        Calls.RequestBand = [&queued](TWindowHandle Window, bool Topmost, bool) {
            queued.emplace_back(WndFromHandle(Window), Topmost);
            return true;
        };
    });
    const auto land = [&queued](size_t Count) {
        for (; Count > 0 && !queued.empty(); --Count) {
            ::SetWindowPos(queued.front().first, queued.front().second ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0,
                           0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            queued.erase(queued.begin());
        }
    };
    const TWindowHandle a = HandleFromWnd(A);
    ASSERT_TRUE(AppForm->ToggleTopmost(a));
    ASSERT_FALSE(AppForm->ToggleTopmost(a));
    land(1);
    ASSERT_TRUE(InTopmostBand(A)) << "the first pin landed after its unpin was asked for";
    ASSERT_TRUE(AppForm->ToggleTopmost(a));
    EXPECT_EQ(OtherWindows::PinMarkOrigin(a), Marks::TBandOrigin::ByPin);
    ASSERT_FALSE(AppForm->ToggleTopmost(a));
    land(queued.size());
    EXPECT_FALSE(InTopmostBand(A)) << "unpinned, yet left in the band the program gave it";
}
} // namespace
