// Handlers that run while the program waits on another window: a refresh or a toggle asked for from inside a
// refresh, a toggle or a menu, foreign data in the list's lines, and errors that come while the error box is
// open. The hostile windows live on threads of this process, where Wine delivers every message for real.
#include "AppFixture.h"
#include "HelpText.h"
#include "TargetProcess.h"
#include "TestWindows.h"
#include "TrayTestSupport.h"
#include "myctrls.h"

namespace {
// A visible, titled window on a thread of its own that, the first time after it is armed that another thread
// asks it for its icon or moves it between bands, runs an action on its own thread before it answers. What
// the action sends to the program's windows reaches the program in the middle of its wait.
class THostileWindow {
  public:
    using TAction = std::function<void()>;
    explicit THostileWindow(const std::wstring& Title) : FWindow(Title, Proc, this) {}
    HWND Handle() const { return FWindow.Handle(); }
    // Set while the window's thread waits for messages; the next request of each kind runs its action once.
    void Arm(TAction OnGetIcon, TAction OnBandChange) {
        FOnGetIcon = std::move(OnGetIcon);
        FOnBandChange = std::move(OnBandChange);
    }

  private:
    static LRESULT CALLBACK Proc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
        auto* self = reinterpret_cast<THostileWindow*>(::GetWindowLongPtrW(Wnd, GWLP_USERDATA));
        TAction action;
        if (self && Msg == WM_GETICON && ::InSendMessage())
            action = std::exchange(self->FOnGetIcon, nullptr);
        if (self && Msg == WM_WINDOWPOSCHANGING &&
            !(reinterpret_cast<WINDOWPOS*>(LParam)->flags & SWP_NOZORDER))
            action = std::exchange(self->FOnBandChange, nullptr);
        if (action)
            action();
        return ::DefWindowProcW(Wnd, Msg, WParam, LParam);
    }
    TAction FOnGetIcon, FOnBandChange;
    TWindowOnThread FWindow;
};

// Dispatches this thread's messages until a marker posted now has been handled: whatever was posted before
// it, a deferred refresh among them, has run by then. Returns false when that takes longer than the bound.
bool HandlesPostedMarkerWithin(int Milliseconds) {
    static const std::wstring className = RegisterTestClass(nullptr, [](HWND W, UINT M, WPARAM P, LPARAM L) {
        if (M == WM_APP)
            *reinterpret_cast<bool*>(P) = true;
        return ::DefWindowProcW(W, M, P, L);
    });
    bool handled = false;
    HWND marker = ::CreateWindowExW(0, className.c_str(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
    ::PostMessageW(marker, WM_APP, WPARAM(&handled), 0);
    const bool inTime = PumpUntil([&] { return handled; }, Milliseconds);
    ::DestroyWindow(marker);
    return inTime;
}

// The windows a refresh lists: visible, titled, without an owner, in the order of the enumeration.
std::vector<TWindowHandle> DesktopWindows() {
    std::vector<TWindowHandle> windows;
    ::EnumWindows(
        [](HWND W, LPARAM P) -> BOOL {
            if (!::GetParent(W) && ::IsWindowVisible(W) && ::GetWindowTextLengthW(W) > 0)
                reinterpret_cast<std::vector<TWindowHandle>*>(P)->push_back(HandleFromWnd(W));
            return TRUE;
        },
        LPARAM(&windows));
    return windows;
}

class Reentrancy : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        ShowMainForm();
    }
    // What must hold after every scenario: the program handles what is posted to it within 500 ms, and once
    // it has, the list holds the desktop's windows once each, in enumeration order, and the submenu the same
    // entries in the same order, each with a picture of its own. The program's own window is left out:
    // whether it is listed depends on what asked for the last refresh.
    static void ExpectSettled() {
        ASSERT_TRUE(HandlesPostedMarkerWithin(500)) << "the program answers";
        std::vector<TWindowHandle> lines, items;
        for (int i = 0; i < List().Count(); ++i) {
            auto* entry = CheckedCast<TListBoxItem>(List().Object(i));
            ASSERT_NE(entry, nullptr) << "line " << i << " has an entry of the list's own";
            lines.push_back(entry->WindowHandle());
        }
        for (int i = 0; i < AppForm->miWinProcs->Count(); ++i) {
            TMenuItem* item = AppForm->miWinProcs->Items(i);
            items.push_back(TWindowHandle(item->Tag));
            EXPECT_TRUE(item->HasBitmap() && item->Bitmap().Handle()) << "item " << i;
        }
        EXPECT_EQ(items, lines);
        // In any order: a pin since the refresh moves windows in the z-order.
        std::vector<TWindowHandle> desktop = DesktopWindows();
        for (auto* windows : {&lines, &desktop})
            std::erase(*windows, HandleFromWnd(AppForm->Handle()));
        std::sort(lines.begin(), lines.end());
        std::sort(desktop.begin(), desktop.end());
        EXPECT_EQ(lines, desktop);
    }
    // Opens the tray menu, runs Meanwhile from another thread while it shows, then chooses the window's entry
    // in the submenu: "W" opens the submenu on its first entry, the arrow keys walk down to the window's.
    static void ChooseTrayEntry(HWND Wnd, const std::function<void()>& Meanwhile) {
        int index = -1;
        for (int i = 0; i < AppForm->miWinProcs->Count(); ++i)
            if (TWindowHandle(AppForm->miWinProcs->Items(i)->Tag) == HandleFromWnd(Wnd))
                index = i;
        ASSERT_GE(index, 0);
        std::vector<TMenuDriver::TKey> keys = {{WM_CHAR, L'w'}};
        keys.insert(keys.end(), size_t(index), {WM_KEYDOWN, VK_DOWN});
        keys.push_back({WM_KEYDOWN, VK_RETURN});
        TMenuDriver driver(keys, Meanwhile);
        ::SendMessageW(AppForm->trayIcon->Handle(), TTrayIcon::CallbackMessage, TTrayIcon::IconId,
                       TrayMenuNotice());
        ASSERT_TRUE(driver.Seen().Opened);
    }
    // Registry and band agree, and the registry holds the window at most once.
    static void ExpectAgree(HWND Wnd, const char* Name) {
        EXPECT_EQ(Pinned(Wnd), InTopmostBand(Wnd)) << Name;
        EXPECT_LE(TimesInRegistry(Wnd), 1) << Name;
    }
    std::wstring FPlainClass = RegisterTestClass(nullptr);
};

// A refresh asked for while a refresh waits for an icon runs once, after it: the list is not filled twice,
// and the pictures of the windows after the hostile one (two without an icon share one) are copies made after
// the wait, not pictures of items the inner refresh would have freed.
TEST_F(Reentrancy, RefreshAskedForDuringARefreshRunsOnceAfterIt) {
    TTestWindow plainA(FPlainClass, L"Reentrant plain A"), plainB(FPlainClass, L"Reentrant plain B");
    THostileWindow hostile(L"Reentrant refresher");
    // Enumerated first: its wait comes before the plain windows' lines are made.
    ::SetWindowPos(hostile.Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    const HWND form = AppForm->Handle(), button = AppForm->btnRefresh->Handle();
    const struct {
        const char* Name;
        THostileWindow::TAction Request;
    } cases[] = {
        {"refresh button clicked", [button] { ::SendMessageW(button, BM_CLICK, 0, 0); }},
        {"refresh command sent",
         [form, button] {
             ::SendMessageW(form, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED), LPARAM(button));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        hostile.Arm(c.Request, nullptr);
        Click(AppForm->btnRefresh);
        ExpectSettled();
        EXPECT_NE(LineOf(plainA.Handle()), -1);
    }
}

// Toggles asked for while a toggle waits on the band change: the same window's is refused, another window's
// runs, and the registry is read again afterwards, so no window loses or gains a pin it does not have.
TEST_F(Reentrancy, ToggleDuringAToggleLeavesRegistryAndBandAgreeing) {
    TTestWindow before(FPlainClass, L"Reentrant before"), after(FPlainClass, L"Reentrant after");
    THostileWindow hostile(L"Reentrant toggler");
    const HWND target = hostile.Handle();
    Click(AppForm->btnRefresh);
    ASSERT_GE(LineOf(target), 0);
    auto selectAndPin = [](HWND Wnd) {
        return [Wnd] {
            SelectLineOf(Wnd);
            PressPinButton();
        };
    };
    // The target pinned from the pin button; inside its band change the button is pressed again for it.
    SelectLineOf(target);
    hostile.Arm(nullptr, selectAndPin(target));
    PressPinButton();
    ASSERT_TRUE(HandlesPostedMarkerWithin(500));
    EXPECT_TRUE(Pinned(target));
    ExpectAgree(target, "target");
    EXPECT_EQ(PinButtonCaption(), Unpin);

    // Registry: before, target, after. Unpinning the target, whose band change unpins the window before it,
    // must leave the one after it pinned.
    for (HWND wnd : {target, before.Handle(), target, after.Handle()})
        AppForm->ToggleTopmost(HandleFromWnd(wnd));
    ASSERT_EQ(AppForm->TopmostList().Count(), 3);
    ASSERT_EQ(AppForm->TopmostList().Get(1), HandleToInt64(HandleFromWnd(target)));
    SelectLineOf(target);
    hostile.Arm(nullptr, selectAndPin(before.Handle()));
    PressPinButton();
    ASSERT_TRUE(HandlesPostedMarkerWithin(500));
    for (auto [wnd, name] :
         {std::pair{target, "target"}, {before.Handle(), "before"}, {after.Handle(), "after"}})
        ExpectAgree(wnd, name);
    EXPECT_FALSE(Pinned(target));
    EXPECT_FALSE(Pinned(before.Handle()));
    EXPECT_TRUE(Pinned(after.Handle()));
    ExpectSettled();
}

// A showing during a refresh's wait defers the showing's refresh until the running one is over; run then,
// with the form on screen, it still leaves the form out, as a refresh for a showing always does.
TEST_F(Reentrancy, RefreshDeferredFromAShowingNeverListsTheProgramItself) {
    THostileWindow hostile(L"Reentrant shower");
    ::SetWindowPos(hostile.Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    const HWND form = AppForm->Handle();
    AppForm->Hide();
    hostile.Arm([form] { ::ShowWindow(form, SW_SHOW); }, nullptr);
    AppForm->RefreshWindows();
    ASSERT_TRUE(HandlesPostedMarkerWithin(500));
    ASSERT_TRUE(AppForm->Visible());
    EXPECT_EQ(LineOf(form), -1);
    EXPECT_NE(LineOf(hostile.Handle()), -1);
    ExpectSettled();
}

// Handlers of ours that run inside a window's icon wait (here the help box, open for 400 ms) spend time that
// is not that window's: the refresh is charged its allowance only, and the windows after it still give their
// icons.
TEST_F(Reentrancy, HandlersRunDuringAnIconWaitDoNotSpendTheRefreshsAllowance) {
    TUniqueIcon icon = MakeTestIcon(32, RGB(0, 120, 0));
    TThreadWindow first(L"Reentrant icon first", icon.get(), false);
    TThreadWindow second(L"Reentrant icon second", icon.get(), false);
    THostileWindow hostile(L"Reentrant helper");
    // Enumerated first: its wait comes before the others are asked.
    ::SetWindowPos(hostile.Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    const HWND help = AppForm->btnHelp->Handle();
    hostile.Arm([help] { ::SendMessageW(help, BM_CLICK, 0, 0); }, nullptr);
    {
        TBoxWatcher boxes(HelpTitle, 400);
        AppForm->RefreshWindows();
        ASSERT_TRUE(PumpUntil([&] { return boxes.Boxes().size() == 1u; }));
    }
    for (HWND wnd : {first.Handle(), second.Handle()}) {
        const int line = LineOf(wnd);
        ASSERT_NE(line, -1);
        EXPECT_EQ(CheckedCast<TListBoxItem>(List().Object(line))->IconHandle(), icon.get()) << line;
    }
    ExpectSettled();
}

// The selection moves to another line while a toggle waits on its window: the pin button's caption is then
// that of the line selected, pinned or not, not that of the window toggled.
TEST_F(Reentrancy, PinCaptionFollowsTheLineSelectedWhenTheToggleEnds) {
    TTestWindow other(FPlainClass, L"Reentrant selected meanwhile");
    THostileWindow hostile(L"Reentrant selection mover");
    const HWND target = hostile.Handle();
    for (const bool targetPinned : {false, true}) {
        SCOPED_TRACE(targetPinned ? "unpin, the other line pinned" : "pin, the other line not pinned");
        if (Pinned(target) != targetPinned)
            AppForm->ToggleTopmost(HandleFromWnd(target));
        if (Pinned(other.Handle()) != targetPinned)
            AppForm->ToggleTopmost(HandleFromWnd(other.Handle()));
        AppForm->RefreshWindows();
        SelectLineOf(target);
        const int otherLine = LineOf(other.Handle());
        ASSERT_NE(otherLine, -1);
        // Selected without a notice, as a keyboard search or a script might.
        hostile.Arm(nullptr, [otherLine] { List().SetItemIndex(otherLine); });
        PressPinButton();
        ASSERT_TRUE(HandlesPostedMarkerWithin(500));
        EXPECT_EQ(Pinned(target), !targetPinned);
        ExpectAgree(target, "target");
        EXPECT_EQ(List().ItemIndex(), otherLine);
        EXPECT_EQ(PinButtonCaption(), targetPinned ? Unpin : Pin);
    }
}

// The tray menu open, a refresh asked for inside its loop, then a submenu entry chosen: the refresh waits for
// the menu to close, so the entry chosen is the one that was on screen, and it toggles its own window and no
// other; afterwards the refresh has run once.
TEST_F(Reentrancy, RefreshDuringTheTrayMenuWaitsForItToClose) {
    TTestWindow target(FPlainClass, L"Reentrant tray target"), other(FPlainClass, L"Reentrant tray other");
    const HWND form = AppForm->Handle(), tray = AppForm->trayIcon->Handle(),
               button = AppForm->btnRefresh->Handle();
    const struct {
        const char* Name;
        std::function<void()> Request; // sent from another thread while the menu shows
    } cases[] = {
        {"refresh button clicked", [button] { ::SendMessageW(button, BM_CLICK, 0, 0); }},
        {"tray double-click",
         [tray] { ::SendMessageW(tray, TTrayIcon::CallbackMessage, TTrayIcon::IconId, WM_LBUTTONDBLCLK); }},
        {"main window shown", [form] { ::ShowWindow(form, SW_SHOW); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Click(AppForm->btnRefresh);
        ::ShowWindow(form, SW_MINIMIZE);
        PumpMessages(50);
        ASSERT_FALSE(AppForm->Visible());
        ChooseTrayEntry(target.Handle(), c.Request);
        ExpectSettled();
        // The target, or nothing when the request took the menu down first.
        EXPECT_FALSE(Pinned(other.Handle()) || InTopmostBand(other.Handle()));
        EXPECT_EQ(AppForm->TopmostList().Count(), TimesInRegistry(target.Handle()));
        ExpectAgree(target.Handle(), "target");
        if (Pinned(target.Handle()))
            AppForm->ToggleTopmost(HandleFromWnd(target.Handle()));
        AppForm->RestoreFromTray();
        PumpMessages(50);
    }
}

// A popup asked for while the tray menu is open does nothing: the menu on screen keeps its items and their
// numbers, and the entry chosen in it toggles its window.
TEST_F(Reentrancy, APopupAskedForWhileAMenuIsOpenDoesNothing) {
    TTestWindow target(FPlainClass, L"Reentrant popup target");
    const HWND tray = AppForm->trayIcon->Handle(), list = List().Handle(), form = AppForm->Handle();
    const struct {
        const char* Name;
        std::function<void()> Request; // sent from another thread while the menu shows
    } cases[] = {
        {"tray right click",
         [tray, notice = TrayMenuNotice()] {
             DWORD_PTR ignored;
             ::SendMessageTimeoutW(tray, TTrayIcon::CallbackMessage, TTrayIcon::IconId, notice, SMTO_NORMAL,
                                   1000, &ignored);
         }},
        {"list menu",
         [form, list] {
             DWORD_PTR ignored;
             ::SendMessageTimeoutW(form, WM_CONTEXTMENU, WPARAM(list), LPARAM(-1), SMTO_NORMAL, 1000,
                                   &ignored);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        AppForm->RefreshWindows();
        List().SetItemIndex(0);
        ChooseTrayEntry(target.Handle(), c.Request);
        ExpectSettled();
        EXPECT_TRUE(Pinned(target.Handle()));
        ExpectAgree(target.Handle(), "target");
        EXPECT_FALSE(AppForm->pmeuTray->Tracking() || AppForm->pmeuItems->Tracking());
        AppForm->ToggleTopmost(HandleFromWnd(target.Handle()));
    }
}

// The list's menu open on a window that asks for a refresh when its icon is asked for and presses the pin
// button when it is moved between bands; a refresh requested while the menu shows, then the menu's pin
// command chosen. The refresh waits for the menu, the pin for the window is not run twice, and the list is
// built once.
TEST_F(Reentrancy, HostileWindowBehindTheListMenu) {
    THostileWindow hostile(L"Reentrant both");
    const HWND target = hostile.Handle(), list = List().Handle();
    const HWND button = AppForm->btnRefresh->Handle(), pin = AppForm->btnTopmost->Handle();
    Click(AppForm->btnRefresh);
    SelectLineOf(target);
    hostile.Arm([button] { ::SendMessageW(button, BM_CLICK, 0, 0); },
                [pin] { ::SendMessageW(pin, BM_CLICK, 0, 0); });
    {
        TMenuDriver driver({{WM_CHAR, L't'}}, [button] { ::SendMessageW(button, BM_CLICK, 0, 0); });
        ::SendMessageW(AppForm->Handle(), WM_CONTEXTMENU, WPARAM(list), LPARAM(-1));
        ASSERT_TRUE(driver.Seen().Opened);
    }
    ExpectSettled();
    EXPECT_TRUE(Pinned(target));
    ExpectAgree(target, "target");
}

// Whatever the control hands back for a line is checked against the list's own objects before it is used: a
// line whose data was replaced reads as a line without an entry (the pin button reports the invalid
// conversion), a forged deletion frees nothing, and the next refresh lists the desktop as it is.
TEST_F(Reentrancy, ForeignLineDataIsNeverTakenForAnEntry) {
    TTestWindow plain(FPlainClass, L"Reentrant plain");
    const HWND form = AppForm->Handle(), list = List().Handle();
    const struct {
        const char* Name;
        std::function<void()> Forge;
        bool Replaced; // the line's data is no longer its entry
    } cases[] = {
        {"garbage item data",
         [list] { ::SendMessageW(list, LB_SETITEMDATA, 0, LPARAM(0x0BADF00D0BADF00Dll)); }, true},
        {"small integer", [list] { ::SendMessageW(list, LB_SETITEMDATA, 0, 5); }, true},
        {"forged WM_DELETEITEM",
         [form, list] {
             DELETEITEMSTRUCT item{ODT_LISTBOX, UINT(::GetDlgCtrlID(list)), 0, list,
                                   ULONG_PTR(::SendMessageW(list, LB_GETITEMDATA, 0, 0))};
             ::SendMessageW(form, WM_DELETEITEM, item.CtlID, LPARAM(&item));
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Click(AppForm->btnRefresh);
        ASSERT_GT(List().Count(), 0);
        const int entries = List().ObjectCount();
        TObject* const first = List().Object(0);
        c.Forge();
        EXPECT_EQ(List().ObjectCount(), entries) << "no entry is freed on the control's word";
        if (!c.Replaced) {
            EXPECT_EQ(List().Object(0), first);
        }
        {
            TBoxWatcher boxes(KestrowTitle);
            List().SetItemIndex(0);
            PressPinButton();
            if (Pinned(WndFromHandle(TWindowHandle(AppForm->miWinProcs->Items(0)->Tag))))
                PressPinButton();
            ASSERT_TRUE(PumpUntil([&] { return boxes.Boxes().size() == (c.Replaced ? 1u : 0u); }, 2000));
            if (c.Replaced) {
                EXPECT_EQ(boxes.Boxes()[0].Text, L"Invalid class typecast.");
            }
        }
        TTestWindow newcomer(FPlainClass, L"Reentrant newcomer");
        Click(AppForm->btnRefresh);
        ExpectSettled();
        EXPECT_NE(LineOf(newcomer.Handle()), -1);
    }
}

// Errors raised by handlers that the open error box's loop runs are shown after it, one box at a time, each
// once and in the order they came.
TEST_F(Reentrancy, ErrorsRaisedWhileTheErrorBoxIsOpenAreShownAfterIt) {
    const HWND refresh = AppForm->btnRefresh->Handle(), pin = AppForm->btnTopmost->Handle();
    AppForm->btnHelp->OnClick = [refresh, pin](TObject*) {
        // Run by the box's loop while it is open.
        ::PostMessageW(refresh, BM_CLICK, 0, 0);
        ::PostMessageW(pin, BM_CLICK, 0, 0);
        throw Exception(L"第一");
    };
    AppForm->btnRefresh->OnClick = [](TObject*) { throw Exception(L"第二"); };
    AppForm->btnTopmost->OnClick = [](TObject*) { throw Exception(L"第三"); };
    TBoxWatcher boxes(KestrowTitle, 300);
    Click(AppForm->btnHelp);
    PumpMessages(500);
    std::vector<std::wstring> texts;
    for (const auto& box : boxes.Boxes())
        texts.push_back(box.Text);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"第一.", L"第二.", L"第三."}));
}
} // namespace
