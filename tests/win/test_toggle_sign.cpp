// The sign at a window after a toggle from where the list is out of sight: F8, a tray entry, pointing. It
// shows beside the window within a moment and says what happened, takes neither the foreground nor a click,
// is gone within seconds and is never listed; a toggle from the main window itself shows none.
#include "AppFixture.h"
#include "TargetProcess.h"

namespace {
class ToggleSign : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        FTargets = std::make_unique<TTargetProcess>(std::vector<std::wstring>{L"标 signed"});
        Target = FTargets->Window(0);
        ::SetWindowPos(Target, nullptr, 300, 300, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void TearDown() override {
        AppForm->UnpinAll();
        FTargets.reset();
        AppFixture::TearDown();
    }
    void MakeForeground() const {
        ::SetForegroundWindow(Target);
        ASSERT_TRUE(PumpUntil([this] { return ::GetForegroundWindow() == Target; }));
    }
    static const TSignWindow& Sign() { return AppForm->Sign().Window(); }
    static RECT SignRect() {
        RECT r{};
        ::GetWindowRect(Sign().Handle(), &r);
        return r;
    }
    // The sign shows beside the target's title bar, says the text, and leaves the foreground and the clicks
    // where they were.
    void ExpectSignAtTarget(const wchar_t* Text) const {
        ASSERT_TRUE(PumpUntil([] { return Sign().Showing(); }, 500)) << "no sign";
        EXPECT_EQ(AppForm->Sign().Text(), std::wstring(Text));
        RECT target{};
        ::GetWindowRect(Target, &target);
        const RECT sign = SignRect();
        EXPECT_EQ(sign.right, target.right) << "not at the window's right";
        EXPECT_LE(sign.bottom, target.top) << "not above the title bar";
        EXPECT_GE(sign.bottom, target.top - 10) << "not beside the title bar";
        EXPECT_EQ(sign.bottom - sign.top,
                  ::MulDiv(TToggleSign::DesignHeight, int(AppForm->Sign().Dpi()), 96));
        const LONG exStyle = ::GetWindowLongW(Sign().Handle(), GWL_EXSTYLE);
        EXPECT_EQ(exStyle & (WS_EX_TRANSPARENT | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST),
                  WS_EX_TRANSPARENT | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
        EXPECT_EQ(::GetForegroundWindow(), Target);
        const POINT middle{(sign.left + sign.right) / 2, (sign.top + sign.bottom) / 2};
        EXPECT_NE(::WindowFromPoint(middle), Sign().Handle()) << "the sign takes the clicks";
    }
    static void ExpectSignGone() {
        EXPECT_TRUE(PumpUntil([] { return !Sign().Showing(); }, int(TToggleSign::ShowMs) + 1000));
        AppForm->RefreshWindows();
        EXPECT_LT(LineOf(Sign().Handle()), 0);
    }

    std::unique_ptr<TTargetProcess> FTargets;
    HWND Target = nullptr;
};
} // namespace

TEST_F(ToggleSign, F8SaysAtTheWindowWhetherItPinnedOrUnpinned) {
    MakeForeground();
    AppForm->hotKeyPress(nullptr);
    ASSERT_TRUE(Pinned(Target));
    ExpectSignAtTarget(L"已置顶");
    ExpectSignGone();
    MakeForeground();
    AppForm->hotKeyPress(nullptr);
    ASSERT_FALSE(Pinned(Target));
    ExpectSignAtTarget(L"已还原");
    ExpectSignGone();
}

TEST_F(ToggleSign, ATrayEntryAndPointingSayItTooAndTheMainWindowsOwnButtonDoesNot) {
    MakeForeground();
    AppForm->RefreshWindows();
    TMenuItem* entry = nullptr;
    for (int i = 0; i < AppForm->miWinProcs->Count(); ++i)
        if (AppForm->miWinProcs->Items(i)->Tag == intptr_t(HandleFromWnd(Target)))
            entry = AppForm->miWinProcs->Items(i);
    ASSERT_TRUE(entry);
    Choose(entry);
    ExpectSignAtTarget(L"已置顶");
    ExpectSignGone();

    RECT target{};
    ::GetWindowRect(Target, &target);
    AppForm->pickWindowPick(nullptr, {(target.left + target.right) / 2, (target.top + target.bottom) / 2});
    ASSERT_FALSE(Pinned(Target));
    ExpectSignAtTarget(L"已还原");
    ExpectSignGone();

    ASSERT_GE(LineOf(Target), 0);
    ClickLine(LineOf(Target));
    PressPinButton();
    ASSERT_TRUE(Pinned(Target));
    PumpMessages(200);
    EXPECT_FALSE(Sign().Showing()) << "the main window's caption says it there";
}

TEST_F(ToggleSign, ARefusedPinShowsTheRefusalsWords) {
    RefusePinsAsForAnAdministratorsWindow();
    MakeForeground();
    AppForm->hotKeyPress(nullptr);
    EXPECT_FALSE(Pinned(Target));
    ExpectSignAtTarget(TRefusalNotice::Words(TRefusal::AccessDenied));
    if (AppForm->RefusalHint())
        const_cast<TBalloonHint*>(AppForm->RefusalHint())->Hide();
}
