// Pinning by pointing: the next left click anywhere toggles the pin of the window clicked, as a user's real
// click does (input synthesised from another thread, while this one runs the program's loop); Esc, a right
// click, a click on the program's own window or ten seconds without a click end pointing without a change;
// nothing is hooked while the program does not point.
#include "AppFixture.h"
#include "TargetProcess.h"

namespace {
POINT CentreOf(HWND Wnd) {
    RECT r{};
    ::GetWindowRect(Wnd, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}
// Input as a user makes it, sent from another thread: the hooks run on this one, inside its message loop,
// and each input waits for them, so this thread runs the program's loop meanwhile.
void SendFromAnotherThread(const std::function<void()>& Input) {
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        Input();
        sent = true;
    });
    PumpUntil([&] { return sent.load(); }, 10000);
    sender.join();
}
// A click: pointer moved there, button down, button up.
void ClickFromAnotherThread(POINT At, DWORD Down, DWORD Up) {
    SendFromAnotherThread([=] {
        SendMouse(MOUSEEVENTF_MOVE, At);
        SendMouse(Down);
        ::Sleep(30);
        SendMouse(Up);
    });
}
void LeftClick(POINT At) {
    ClickFromAnotherThread(At, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
}
bool PointingOn() {
    return AppForm->pickWindow->Active();
}
} // namespace

class Pointing : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        ShowMainForm();
        FTargets = std::make_unique<TTargetProcess>(std::vector<std::wstring>{L"点 甲"});
        A = FTargets->Window(0);
        // The target in front, clear of the main window, where the clicks land.
        ::SetWindowPos(A, HWND_TOP, 720, 60, 280, 200, SWP_SHOWWINDOW);
        ::SetForegroundWindow(A);
        PumpMessages(100);
    }
    void TearDown() override {
        FTargets.reset();
        AppFixture::TearDown();
    }
    std::unique_ptr<TTargetProcess> FTargets;
    HWND A = nullptr;
};

TEST_F(Pointing, ALeftClickTogglesThePinOfTheWindowClickedAndEndsPointing) {
    EXPECT_FALSE(PointingOn());
    EXPECT_EQ(AppForm->pickWindow->Handle(), nullptr) << "no window, no hooks, no timer before pointing";
    for (const bool pinned : {true, false}) {
        SCOPED_TRACE(pinned);
        Choose(pinned ? AppForm->miPickWin : AppForm->miPickProc);
        ASSERT_TRUE(PointingOn());
        LeftClick(CentreOf(A));
        EXPECT_TRUE(PumpUntil([&] { return InTopmostBand(A) == pinned; }));
        EXPECT_EQ(AppForm->IsTopmost(HandleFromWnd(A)), pinned);
        EXPECT_FALSE(PointingOn());
        EXPECT_EQ(AppForm->pickWindow->Handle(), nullptr);
    }
    // Pointing is over: a click is only a click again.
    LeftClick(CentreOf(A));
    PumpMessages(300);
    EXPECT_FALSE(AppForm->IsTopmost(HandleFromWnd(A)));
}

TEST_F(Pointing, EscARightClickAClickOnTheProgramOrTenSecondsEndPointingWithoutAChange) {
    const struct {
        const char* Ending;
        std::function<void()> Run;
        int WaitMs;
    } endings[] = {
        {"Esc", [] { SendFromAnotherThread([] { SendKey(VK_ESCAPE); }); }, 1000},
        {"right click",
         [this] { ClickFromAnotherThread(CentreOf(A), MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP); }, 1000},
        {"click on the main window", [] { LeftClick(CentreOf(AppForm->lbxProces->Handle())); }, 1000},
        {"ten seconds", [] {}, int(TAppForm::PickTimeoutMs) + 1500},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.Ending);
        AppForm->StartPicking();
        ASSERT_TRUE(PointingOn());
        const auto start = std::chrono::steady_clock::now();
        ending.Run();
        EXPECT_TRUE(PumpUntil([] { return !PointingOn(); }, ending.WaitMs));
        EXPECT_FALSE(InTopmostBand(A));
        EXPECT_EQ(AppForm->TopmostList().Count(), 0);
        if (ending.WaitMs > int(TAppForm::PickTimeoutMs)) {
            EXPECT_GE(std::chrono::steady_clock::now() - start,
                      std::chrono::milliseconds(TAppForm::PickTimeoutMs - 100));
        }
    }
}
