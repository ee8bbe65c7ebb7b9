// The commands on the selected line of the window list: pin captions, pin, bring to front and close, against
// windows of another process.
#include "AppFixture.h"
#include "DynCalls.h"
#include "TargetProcess.h"
#include "TrayTestSupport.h"
#include "myctrls.h"
#include <commctrl.h>

namespace {
class CommandsTest : public AppFixture {
  protected:
    void StartTargets(const std::vector<std::wstring>& Specs) {
        ShowMainForm();
        // The lines come from here, not from whatever the refresh found on the desktop.
        AppForm->lbxProces->Clear();
        FTargets = std::make_unique<TTargetProcess>(Specs);
        for (size_t i = 0; i < Specs.size(); ++i)
            AddLine(FTargets->Window(i));
    }
    void TearDown() override {
        FTargets.reset();
        AppFixture::TearDown();
    }
    static void AddLine(HWND Wnd) { AddWindowLine(WindowText(Wnd), Wnd); }

    std::unique_ptr<TTargetProcess> FTargets;
};

TEST_F(CommandsTest, WithoutSelectionNothingChanges) {
    StartTargets({L"命令 甲"});
    HWND a = FTargets->Window(0);
    AppForm->btnTopmost->SetCaption(Unpin);
    AppForm->miTopMostProc->Caption = Unpin;
    ::ShowWindow(AppForm->Handle(), SW_MAXIMIZE);
    ASSERT_EQ(AppForm->lbxProces->ItemIndex(), -1);

    PressPinButton();
    OpenListMenu();
    Choose(AppForm->miTopMostProc);
    Choose(AppForm->miSwitchToThisWindow);
    Choose(AppForm->miCloseProc);
    PumpMessages(200);

    EXPECT_EQ(PinButtonCaption(), Unpin);
    EXPECT_EQ(AppForm->miTopMostProc->Caption, Unpin);
    EXPECT_EQ(AppForm->TopmostList().Count(), 0);
    EXPECT_FALSE(InTopmostBand(a));
    EXPECT_TRUE(::IsZoomed(AppForm->Handle()));
    EXPECT_EQ(AppForm->lbxProces->Count(), 1);
    EXPECT_TRUE(::IsWindow(a));
}

TEST_F(CommandsTest, SelectionSetsTheButtonAndOpeningSetsTheMenuItem) {
    StartTargets({L"命令 甲", L"命令 乙"});
    AppForm->ToggleTopmost(HandleFromWnd(FTargets->Window(1)));

    ClickLine(1);
    EXPECT_EQ(PinButtonCaption(), Unpin);
    EXPECT_EQ(AppForm->miTopMostProc->Caption, Pin);
    OpenListMenu();
    EXPECT_EQ(AppForm->miTopMostProc->Caption, Unpin);

    ClickLine(0);
    EXPECT_EQ(PinButtonCaption(), Pin);
    EXPECT_EQ(AppForm->miTopMostProc->Caption, Unpin);
    OpenListMenu();
    EXPECT_EQ(AppForm->miTopMostProc->Caption, Pin);
    EXPECT_EQ(PinButtonCaption(), Pin);
}

// The button and the menu's pin item share one handler, which updates only the button.
TEST_F(CommandsTest, ButtonAndMenuItemTogglePinAndOnlyTheButtonCaptionFollows) {
    StartTargets({L"命令 甲"});
    HWND a = FTargets->Window(0);
    ClickLine(0);
    OpenListMenu();

    Choose(AppForm->miTopMostProc);
    EXPECT_TRUE(InTopmostBand(a));
    EXPECT_TRUE(Pinned(a));
    EXPECT_EQ(PinButtonCaption(), Unpin);
    EXPECT_EQ(AppForm->miTopMostProc->Caption, Pin);

    OpenListMenu();
    PressPinButton();
    EXPECT_FALSE(InTopmostBand(a));
    EXPECT_FALSE(Pinned(a));
    EXPECT_EQ(PinButtonCaption(), Pin);
    EXPECT_EQ(AppForm->miTopMostProc->Caption, Unpin);

    PressPinButton();
    EXPECT_TRUE(InTopmostBand(a));
    EXPECT_EQ(PinButtonCaption(), Unpin);
}

// The quickest gestures toggle the line's pin as the pin button does: a double click on the line, and Enter
// while the list has the focus, taken from the queue as the program's loop takes it.
TEST_F(CommandsTest, DoubleClickOnALineAndEnterInTheListToggleItsPin) {
    StartTargets({L"双击 甲", L"双击 乙"});
    HWND b = FTargets->Window(1);
    HWND list = AppForm->lbxProces->Handle();
    const struct {
        const char* Gesture;
        std::function<void()> Run;
    } gestures[] = {
        {"double click",
         [&] {
             RECT line{};
             ::SendMessageW(list, LB_GETITEMRECT, 1, LPARAM(&line));
             const LPARAM at = MAKELPARAM(line.left + 10, (line.top + line.bottom) / 2);
             for (UINT msg : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
                 ::SendMessageW(list, msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, at);
         }},
        {"Enter",
         [&] {
             ::SetFocus(list);
             ::PostMessageW(list, WM_KEYDOWN, VK_RETURN, 1);
             ::PostMessageW(list, WM_KEYUP, VK_RETURN, LPARAM(0xC0000001));
             Application->ProcessMessages();
         }},
    };
    for (const auto& gesture : gestures) {
        SCOPED_TRACE(gesture.Gesture);
        for (const bool pinned : {true, false}) {
            gesture.Run();
            EXPECT_EQ(AppForm->lbxProces->ItemIndex(), 1);
            EXPECT_EQ(InTopmostBand(b), pinned);
            EXPECT_EQ(Pinned(b), pinned);
            EXPECT_EQ(PinButtonCaption(), pinned ? Unpin : Pin);
        }
    }
    EXPECT_FALSE(InTopmostBand(FTargets->Window(0)));
}

// Resting on a line whose title is cut shows the whole title in a tooltip; a title shown whole raises none.
TEST_F(CommandsTest, TheLineUnderTheRestingPointerShowsItsCutTitleWholeInATooltip) {
    const std::wstring longTitle = L"提示 " + std::wstring(90, L'W') + L" 尾";
    StartTargets({longTitle, L"提示 乙", L"提示 " + std::wstring(90, L'M') + L" 尾"});
    // Clear of the list, which the tip shows over only while it lies under the pointer.
    for (size_t i = 0; i < 3; ++i)
        ::SetWindowPos(FTargets->Window(i), nullptr, 760, 40 + 180 * int(i), 240, 160,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    HWND list = AppForm->lbxProces->Handle();
    auto restOn = [&](int Line) {
        const RECT r = AppForm->lbxProces->ItemRect(Line);
        POINT at{r.left + 20, (r.top + r.bottom) / 2};
        POINT screen = at;
        ::ClientToScreen(list, &screen);
        ::SetCursorPos(screen.x, screen.y);
        // The display's report of where the pointer was may still be on its way: it is let in first.
        LoopUntil([] { return false; }, 200);
        ::PostMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    };
    auto tipShown = [] {
        HWND tip = AppForm->lbxProces->HintHandle();
        return tip && ::IsWindowVisible(tip);
    };
    for (const int target : {0, 1, 2, 0}) {
        const int line = LineOf(FTargets->Window(size_t(target)));
        ASSERT_GE(line, 0) << target;
        restOn(line);
        const std::wstring title = WindowText(FTargets->Window(size_t(target)));
        if (target == 1) {
            // Given the time a tip would take, under the same loop.
            EXPECT_FALSE(LoopUntil(tipShown, 1500)) << "a title shown whole raises no tip";
            EXPECT_EQ(AppForm->lbxProces->Hint(), L"");
            continue;
        }
        EXPECT_TRUE(LoopUntil(tipShown)) << target;
        EXPECT_EQ(AppForm->lbxProces->Hint(), title);
        wchar_t text[512] = {};
        TOOLINFOW info{};
        info.cbSize = sizeof info;
        info.hwnd = AppForm->Handle();
        info.uId = reinterpret_cast<UINT_PTR>(list);
        info.lpszText = text;
        ::SendMessageW(AppForm->lbxProces->HintHandle(), TTM_GETTEXTW, std::size(text), LPARAM(&info));
        EXPECT_EQ(std::wstring(text), title) << "the tip shows the whole title";
    }
    // Hidden, as it hides by itself after a while, the tip is taken down: its timer would otherwise watch the
    // resting pointer for as long as it rests.
    ::SendMessageW(AppForm->lbxProces->HintHandle(), TTM_POP, 0, 0);
    EXPECT_TRUE(LoopUntil([] { return AppForm->lbxProces->HintHandle() == nullptr; }));
}

TEST_F(CommandsTest, BringToFrontRestoresMinimisedAndMaximisedWindows) {
    StartTargets({L"min:前置 最小", L"max:前置 最大"});
    for (int line = 0; line < 2; ++line) {
        HWND target = FTargets->Window(size_t(line));
        SCOPED_TRACE(WindowText(target).size());
        ASSERT_TRUE(::IsIconic(target) || ::IsZoomed(target));
        ClickLine(line);
        AppForm->BringSelectedToFront();
        EXPECT_TRUE(PumpUntil([&] { return !::IsIconic(target) && !::IsZoomed(target); }));
        EXPECT_TRUE(::IsWindowVisible(target));
        EXPECT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == target; }));
    }
}

// Windows lets a program take the foreground only when the one that has it allows it: the command allows
// the window's program before it asks for the show, so that a restored window is activated on Windows
// instead of flashing its taskbar button. Wine lets any program take it, so the allowance itself is watched.
TEST_F(CommandsTest, BringToFrontLetsTheWindowsProgramTakeTheForeground) {
    StartTargets({L"min:前置 允许"});
    static std::vector<DWORD> allowed;
    allowed.clear();
    using TAllow = BOOL(WINAPI*)(DWORD);
    TAllow recorder = [](DWORD ProcessId) -> BOOL {
        allowed.push_back(ProcessId);
        return TRUE;
    };
    dyn::TStandIn standIn(dyn::Functions.AllowSetForegroundWindow, recorder);
    ClickLine(0);
    AppForm->BringSelectedToFront();
    EXPECT_EQ(allowed, std::vector<DWORD>{FTargets->Id()});
}

// The command hands the window the foreground itself. A window that answers would also take it as it is
// raised, but a busy one cannot until its thread runs again: from that one the main window must take the
// foreground away at once. (Until the busy thread runs, Wine names no foreground window or the one that
// thread had active last; either way not the main window.)
TEST_F(CommandsTest, BringToFrontGivesEvenABusyWindowTheForegroundAtOnce) {
    StartTargets({L"前置 忙碌"});
    HWND target = FTargets->Window(0);
    // Asked again until it holds: a window that an earlier test activated may still be taking the foreground.
    ASSERT_TRUE(PumpUntil([] {
        ::SetForegroundWindow(AppForm->Handle());
        return ::GetForegroundWindow() == AppForm->Handle();
    }));
    ClickLine(0);
    HANDLE thread = ::OpenThread(THREAD_SUSPEND_RESUME, FALSE, ::GetWindowThreadProcessId(target, nullptr));
    ASSERT_TRUE(thread);
    ASSERT_NE(::SuspendThread(thread), DWORD(-1));
    // Nothing here may wait for the window for long, yet nothing may leave it suspended either.
    std::thread watchdog([thread] {
        ::Sleep(2000);
        ::ResumeThread(thread);
    });
    AppForm->BringSelectedToFront();
    const HWND foreground = ::GetForegroundWindow();
    EXPECT_NE(foreground, AppForm->Handle());
    EXPECT_TRUE(foreground == target || foreground == nullptr) << foreground;
    watchdog.join();
    ::CloseHandle(thread);
    EXPECT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == target; }));
}

// The keyboard's way to a line: typing a title's first letter selects that line as a click would, while a
// right click only opens the menu for the line already selected.
TEST_F(CommandsTest, TypingSelectsALineByItsTitleAndARightClickLeavesTheSelection) {
    StartTargets({L"Alpha 命令", L"Beta 命令"});
    AppForm->ToggleTopmost(HandleFromWnd(FTargets->Window(1)));
    HWND list = AppForm->lbxProces->Handle();
    ::SetFocus(list);
    ::SendMessageW(list, WM_CHAR, L'b', 0);
    EXPECT_EQ(AppForm->lbxProces->ItemIndex(), 1);
    EXPECT_EQ(PinButtonCaption(), Unpin);
    ::SendMessageW(list, WM_CHAR, L'a', 0);
    EXPECT_EQ(AppForm->lbxProces->ItemIndex(), 0);
    EXPECT_EQ(PinButtonCaption(), Pin);

    RECT other{};
    ::SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&other));
    const LPARAM point = MAKELPARAM(other.left + 40, other.top + 2);
    {
        TMenuDriver driver({{WM_KEYDOWN, VK_ESCAPE}});
        ::SendMessageW(list, WM_RBUTTONDOWN, MK_RBUTTON, point);
        ::SendMessageW(list, WM_RBUTTONUP, 0, point);
        PumpMessages(50);
        EXPECT_TRUE(driver.Seen().Opened);
    }
    EXPECT_EQ(AppForm->lbxProces->ItemIndex(), 0);
    EXPECT_EQ(PinButtonCaption(), Pin);
    EXPECT_EQ(AppForm->miTopMostProc->Caption, Pin);
}

// The registry outlives the lines: a refresh leaves the button as it reads, and the window pinned before it
// reads pinned again when its new line is selected.
TEST_F(CommandsTest, PinStateAndButtonCaptionOutliveARefresh) {
    StartTargets({L"刷新 甲", L"刷新 乙"});
    HWND a = FTargets->Window(0), b = FTargets->Window(1);
    ClickLine(0);
    PressPinButton();
    ASSERT_EQ(PinButtonCaption(), Unpin);

    AppForm->RefreshWindows();
    EXPECT_EQ(PinButtonCaption(), Unpin);
    ASSERT_GE(LineOf(a), 0);
    ASSERT_GE(LineOf(b), 0);
    ClickLine(LineOf(b));
    EXPECT_EQ(PinButtonCaption(), Pin);
    ClickLine(LineOf(a));
    EXPECT_EQ(PinButtonCaption(), Unpin);
    EXPECT_TRUE(InTopmostBand(a));
}

// An unpinned window could end up beneath a maximised main window; a pinned one cannot.
TEST_F(CommandsTest, BringToFrontRestoresTheMainWindowOnlyForUnpinnedWindows) {
    StartTargets({L"前置 未钉", L"前置 已钉"});
    AppForm->ToggleTopmost(HandleFromWnd(FTargets->Window(1)));

    ::ShowWindow(AppForm->Handle(), SW_MAXIMIZE);
    ClickLine(1);
    AppForm->BringSelectedToFront();
    PumpMessages(100);
    EXPECT_TRUE(::IsZoomed(AppForm->Handle()));

    ClickLine(0);
    AppForm->BringSelectedToFront();
    PumpMessages(100);
    EXPECT_FALSE(::IsZoomed(AppForm->Handle()));
    EXPECT_TRUE(::IsWindowVisible(AppForm->Handle()));
}

TEST_F(CommandsTest, CloseRemovesTheLineAtOnceWhetherOrNotTheWindowCloses) {
    struct TCase {
        const wchar_t* Spec;
        bool Closes;
    };
    for (TCase c : {TCase{L"关闭 听话", true}, TCase{L"stubborn:关闭 顽固", false}}) {
        SCOPED_TRACE(c.Closes);
        StartTargets({c.Spec, L"关闭 旁观"});
        HWND target = FTargets->Window(0);
        TMenuItem* trayItem = AppForm->miWinProcs->Add(std::make_unique<TMenuItem>());
        trayItem->Tag = intptr_t(HandleFromWnd(target));
        AppForm->ToggleTopmost(HandleFromWnd(target));
        AppForm->btnTopmost->SetCaption(Unpin);
        ClickLine(0);
        const int entries = AppForm->lbxProces->ObjectCount();

        AppForm->CloseSelected();
        EXPECT_EQ(AppForm->lbxProces->ObjectCount(), entries - 1);
        ASSERT_EQ(AppForm->lbxProces->Count(), 1);
        EXPECT_EQ(AppForm->lbxProces->Text(0), L"关闭 旁观");
        EXPECT_EQ(AppForm->lbxProces->ItemIndex(), -1);
        EXPECT_EQ(PinButtonCaption(), Unpin);
        EXPECT_EQ(AppForm->miWinProcs->Count(), 1);
        EXPECT_TRUE(Pinned(target));
        if (c.Closes) {
            EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(target); }));
        } else {
            PumpMessages(300);
            EXPECT_TRUE(::IsWindowVisible(target));
        }
        AppForm->miWinProcs->Clear();
        FTargets.reset();
    }
}

// A line must carry a TListBoxItem; anything else is a programming error that the error box reports.
TEST_F(CommandsTest, LineWithAForeignObjectIsReportedAsInvalidTypecast) {
    // Kept hidden: painting the line would report the foreign object too, and only the commands are looked
    // at.
    ASSERT_FALSE(AppForm->Visible());
    // The start's look at earlier runs shows the selected line's state too: it is over before the line comes.
    PumpMessages(50);
    AppForm->lbxProces->AddObject(L"外来", std::make_unique<TObject>());
    HWND list = AppForm->lbxProces->Handle();
    const std::function<void()> userActions[] = {
        [] { ClickLine(0); },
        [] { PressPinButton(); },
        [list] { ::SendMessageW(AppForm->Handle(), WM_CONTEXTMENU, WPARAM(list), LPARAM(-1)); },
    };
    for (const auto& action : userActions) {
        TBoxWatcher watcher(KestrowTitle);
        action();
        PumpMessages(50);
        std::vector<TBoxWatcher::TBox> boxes = watcher.Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text, L"Invalid class typecast.");
    }
    // Chosen from the opened menu, these run inside the same barrier as the popup handler above.
    EXPECT_THROW(AppForm->BringSelectedToFront(), EInvalidCast);
    EXPECT_THROW(AppForm->CloseSelected(), EInvalidCast);
    EXPECT_EQ(AppForm->lbxProces->Count(), 1);
    EXPECT_EQ(PinButtonCaption(), Pin);
}
} // namespace
