// Life in the notification area: the main window and the tray icon take turns, the tray menu reaches the pin
// toggle, the about box and exit, and the icon survives a restart of the shell.
#include "AppFixture.h"
#include "DynCalls.h"
#include "DebugOutput.h"
#include "TargetProcess.h"
#include "TestWindows.h"
#include "TrayTestSupport.h"

namespace {
const UINT TrayCallback = TTrayIcon::CallbackMessage;

// The tray icon's mouse notification as the shell delivers it: the mouse message in the low word, the icon's
// id above it, the pointer in wParam (version 4; the older notices carry the id there). A right-click ends,
// in version 4, with WM_CONTEXTMENU, which the older notices do not send.
void TrayMouse(UINT MouseMessage) {
    POINT pointer{};
    ::GetCursorPos(&pointer);
    const HWND icon = AppForm->trayIcon->Handle();
    ::SendMessageW(icon, TrayCallback, MAKEWPARAM(pointer.x, pointer.y),
                   MAKELPARAM(MouseMessage, TTrayIcon::IconId));
    if (MouseMessage == WM_RBUTTONUP && AppForm->trayIcon->Version4())
        ::SendMessageW(icon, TrayCallback, MAKEWPARAM(pointer.x, pointer.y),
                       MAKELPARAM(WM_CONTEXTMENU, TTrayIcon::IconId));
    PumpMessages(50);
}

bool IconShown() {
    return IconInTray(AppForm->trayIcon->Handle(), TTrayIcon::IconId);
}

// Wine's taskbar gives each window it lists a button whose control id is the window's handle.
bool HasTaskbarButton(HWND Window) {
    HWND taskbar = ::FindWindowW(L"Shell_TrayWnd", nullptr);
    for (HWND b = nullptr; (b = ::FindWindowExW(taskbar, b, nullptr, nullptr)) != nullptr;)
        if (::IsWindowVisible(b) && UINT(::GetDlgCtrlID(b)) == HandleFromWnd(Window))
            return true;
    return false;
}

bool InTray() {
    return !AppForm->Visible() && AppForm->trayIcon->Visible() && IconShown();
}

void RemoveIconBehindTheComponentsBack() {
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = AppForm->trayIcon->Handle();
    nid.uID = TTrayIcon::IconId;
    ASSERT_TRUE(::Shell_NotifyIconW(NIM_DELETE, &nid));
}
} // namespace

class Tray : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        ShowMainForm();
    }
    void Minimise() {
        ::ShowWindow(AppForm->Handle(), SW_MINIMIZE);
        PumpMessages(50);
    }
};

TEST_F(Tray, IconAppearsOnlyWhenTheWindowIsMinimisedByAnyMeans) {
    // The taskbar is another process's, and a busy desktop may keep it from the new button for seconds.
    ASSERT_TRUE(PumpUntil([] { return HasTaskbarButton(AppForm->Handle()); }, 10000))
        << "a taskbar with its button";
    EXPECT_FALSE(AppForm->trayIcon->Visible());
    EXPECT_FALSE(IconShown()) << "no icon at start";
    EXPECT_EQ(AppForm->trayIcon->Hint, L"Tavrik窗口置顶");

    const std::function<void()> minimisers[] = {
        [] { ::ShowWindow(AppForm->Handle(), SW_MINIMIZE); },
        [] { ::SendMessageW(AppForm->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0); },
        [] { ::ShowWindow(AppForm->Handle(), SW_SHOWMINNOACTIVE); },
    };
    for (size_t i = 0; i < std::size(minimisers); ++i) {
        minimisers[i]();
        PumpMessages(50);
        EXPECT_TRUE(InTray()) << "means " << i;
        EXPECT_EQ(AppForm->WindowState(), wsMinimized) << "means " << i;
        EXPECT_TRUE(PumpUntil([] { return !HasTaskbarButton(AppForm->Handle()); })) << "means " << i;
        AppForm->RestoreFromTray();
        PumpMessages(50);
        EXPECT_FALSE(IconShown()) << "means " << i;
    }
}

TEST_F(Tray, OtherSizeChangesLeaveTheIconAlone) {
    const std::function<void()> changes[] = {
        [] { ::ShowWindow(AppForm->Handle(), SW_MAXIMIZE); },
        [] { ::ShowWindow(AppForm->Handle(), SW_RESTORE); },
        [] { ::SetWindowPos(AppForm->Handle(), nullptr, 0, 0, 500, 420, SWP_NOMOVE | SWP_NOZORDER); },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        changes[i]();
        PumpMessages(50);
        EXPECT_TRUE(AppForm->Visible()) << "change " << i;
        EXPECT_FALSE(AppForm->trayIcon->Visible()) << "change " << i;
        EXPECT_FALSE(IconShown()) << "change " << i;
    }
}

TEST_F(Tray, RightButtonUpOpensTheMenuAtThePointerAndALeftClickDoesNothing) {
    Minimise();
    const int refreshedEntries = AppForm->miWinProcs->Count();
    ::SetCursorPos(300, 200);
    TMenuDriver::TSeen seen;
    {
        TMenuDriver driver({{WM_KEYDOWN, VK_ESCAPE}});
        TrayMouse(WM_RBUTTONUP);
        seen = driver.Seen();
    }
    ASSERT_TRUE(seen.Opened);
    EXPECT_EQ(seen.Rect.left, 300);
    EXPECT_EQ(seen.Rect.top, 200);
    const std::vector<std::wstring> expected = {L"置顶切换(&W)",
                                                L"点选置顶(&P)",
                                                L"全部还原(&U)",
                                                L"刷新窗口(&R)",
                                                L"-",
                                                L"打开主界面(&M)",
                                                L"关于软件(&A)",
                                                L"-",
                                                L"退出(&X)"};
    EXPECT_EQ(seen.Items, expected);
    // The submenu shows the entries of the last refresh, in order.
    std::vector<std::wstring> entries;
    for (int i = 0; i < AppForm->miWinProcs->Count(); ++i)
        entries.push_back(AppForm->miWinProcs->Items(i)->Caption);
    EXPECT_EQ(seen.SubItems, entries);
    EXPECT_EQ(AppForm->miWinProcs->Count(), refreshedEntries) << "opening the menu recomputes nothing";
    EXPECT_TRUE(InTray()) << "closing the menu leaves the state alone";

    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE, WM_RBUTTONDOWN}) {
        TrayMouse(message);
        EXPECT_TRUE(OpenMenuWindows().empty()) << message;
        EXPECT_TRUE(InTray()) << message;
    }
}

TEST_F(Tray, DoubleClickOfAnyButtonReopensTheWindowRefreshedAndInFront) {
    for (UINT message : {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK}) {
        Minimise();
        ASSERT_TRUE(InTray()) << message;
        // A window that appears while the main window is in the tray must be listed once it is back.
        TTestWindow newcomer(RegisterTestClass(nullptr), L"Tray newcomer " + std::to_wstring(message));
        const HWND newcomerHandle = newcomer.Handle();
        // The show event must come while the window is still hidden and before the icon goes.
        bool hiddenAtShow = false, iconAtShow = false;
        TNotifyEvent show = AppForm->OnShow;
        AppForm->OnShow = [&](TObject* Sender) {
            hiddenAtShow = !::IsWindowVisible(AppForm->Handle());
            iconAtShow = IconShown();
            show(Sender);
        };
        TrayMouse(message);
        AppForm->OnShow = show;

        EXPECT_TRUE(hiddenAtShow && iconAtShow) << message;
        EXPECT_TRUE(AppForm->Visible()) << message;
        EXPECT_EQ(AppForm->WindowState(), wsNormal) << message;
        EXPECT_EQ(::GetForegroundWindow(), AppForm->Handle()) << message;
        EXPECT_FALSE(AppForm->trayIcon->Visible()) << message;
        EXPECT_FALSE(IconShown()) << message;
        bool listed = false;
        for (int i = 0; i < AppForm->miWinProcs->Count(); ++i)
            listed = listed || AppForm->miWinProcs->Items(i)->Tag == intptr_t(HandleFromWnd(newcomerHandle));
        EXPECT_TRUE(listed) << "the tray submenu was refreshed, " << message;
    }
}

TEST_F(Tray, SubmenuEntryTogglesItsWindowAndAStaleEntryIsHarmless) {
    auto target = std::make_unique<TThreadWindow>(L"Tray pin target", nullptr, false);
    const HWND targetHandle = target->Handle();
    AppForm->RefreshWindows();
    int index = -1;
    for (int i = 0; i < AppForm->miWinProcs->Count(); ++i)
        if (AppForm->miWinProcs->Items(i)->Tag == intptr_t(HandleFromWnd(targetHandle)))
            index = i;
    ASSERT_GE(index, 0) << "the refresh lists the target";
    Minimise();
    const TMenuItem* entry = AppForm->miWinProcs->Items(index);
    const int entries = AppForm->miWinProcs->Count();

    // "W" opens the submenu on its first entry; the arrow keys walk down to the target's.
    std::vector<TMenuDriver::TKey> keys = {{WM_CHAR, L'w'}};
    for (int i = 0; i < index; ++i)
        keys.push_back({WM_KEYDOWN, VK_DOWN});
    keys.push_back({WM_KEYDOWN, VK_RETURN});
    auto choose = [&] {
        TMenuDriver driver(keys);
        TrayMouse(WM_RBUTTONUP);
        return driver.Seen().Opened;
    };

    TBoxWatcher errors(KestrowTitle);
    ASSERT_TRUE(choose());
    EXPECT_TRUE(InTopmostBand(targetHandle));
    EXPECT_TRUE(AppForm->IsTopmost(HandleFromWnd(targetHandle)));
    EXPECT_TRUE(InTray()) << "the main window stays hidden";
    ASSERT_EQ(AppForm->miWinProcs->Count(), entries);
    EXPECT_EQ(AppForm->miWinProcs->Items(index), entry) << "the submenu is not rebuilt";

    ASSERT_TRUE(choose());
    EXPECT_FALSE(InTopmostBand(targetHandle));
    EXPECT_FALSE(AppForm->IsTopmost(HandleFromWnd(targetHandle)));

    // Closed since the refresh: the entry still hands its old handle to the toggle, and nothing goes wrong.
    target.reset();
    ASSERT_TRUE(choose());
    EXPECT_EQ(AppForm->miWinProcs->Items(index), entry);
    EXPECT_TRUE(InTray());
    EXPECT_TRUE(errors.Boxes().empty());
}

// The submenu's check marks are the registry's when the menu opens, not the refresh's; "全部还原(&U)" then
// unpins every window.
TEST_F(Tray, SubmenuChecksThePinnedWindowsAndUnpinAllUnpinsThem) {
    TTargetProcess targets({L"托盘 甲", L"托盘 乙", L"托盘 丙"});
    const HWND a = targets.Window(0), b = targets.Window(1), c = targets.Window(2);
    ASSERT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(a)));
    ASSERT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(c)));
    AppForm->RefreshWindows();
    // After the refresh: b pinned, a unpinned.
    ASSERT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(b)));
    ASSERT_FALSE(AppForm->ToggleTopmost(HandleFromWnd(a)));
    Minimise();
    TMenuDriver::TSeen seen;
    {
        TMenuDriver driver({{WM_CHAR, L'u'}});
        TrayMouse(WM_RBUTTONUP);
        seen = driver.Seen();
    }
    ASSERT_TRUE(seen.Opened);
    ASSERT_EQ(seen.SubChecked.size(), seen.SubItems.size());
    std::vector<std::wstring> checked;
    for (size_t i = 0; i < seen.SubItems.size(); ++i)
        if (seen.SubChecked[i])
            checked.push_back(seen.SubItems[i]);
    std::sort(checked.begin(), checked.end());
    EXPECT_EQ(checked, (std::vector<std::wstring>{L"托盘 丙", L"托盘 乙"}));
    EXPECT_TRUE(PumpUntil([] { return AppForm->TopmostList().Count() == 0; }));
    for (HWND w : {a, b, c})
        EXPECT_FALSE(InTopmostBand(w)) << WindowText(w);
}

TEST_F(Tray, AboutFromTheMenuShowsTheHelpBoxWhileTheWindowStaysHidden) {
    Minimise();
    TBoxWatcher boxes(L"Tavrik窗口置顶 帮助", 100);
    {
        TMenuDriver driver({{WM_CHAR, L'a'}});
        TrayMouse(WM_RBUTTONUP);
        ASSERT_TRUE(driver.Seen().Opened);
    }
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].Owner, nullptr);
    EXPECT_TRUE(InTray());
}

TEST_F(Tray, ExitFromTheMenuEndsTheProgramAndTheIconGoes) {
    Minimise();
    const HWND tray = AppForm->trayIcon->Handle();
    {
        TMenuDriver driver({{WM_CHAR, L'x'}});
        TrayMouse(WM_RBUTTONUP);
        ASSERT_TRUE(driver.Seen().Opened);
    }
    EXPECT_TRUE(Application->Terminated()) << "no question asked";
    // The hot key was given back on the way out.
    EXPECT_TRUE(::RegisterHotKey(nullptr, 0x7000, 0, VK_F8));
    ::UnregisterHotKey(nullptr, 0x7000);
    // The program ends by destroying the application object, which takes the icon away.
    FApplication.reset();
    AppForm = nullptr;
    EXPECT_FALSE(IconInTray(tray, TTrayIcon::IconId));
}

TEST_F(Tray, TaskbarCreatedBringsTheIconBackOnlyWhileInTheTray) {
    const UINT taskbarCreated = ::RegisterWindowMessageW(L"TaskbarCreated");
    // In the state Shown the broadcast must not add an icon.
    ::PostMessageW(HWND_BROADCAST, taskbarCreated, 0, 0);
    PumpMessages(100);
    EXPECT_FALSE(IconShown());

    Minimise();
    RemoveIconBehindTheComponentsBack();
    ASSERT_FALSE(IconShown());
    ::PostMessageW(HWND_BROADCAST, taskbarCreated, 0, 0);
    EXPECT_TRUE(PumpUntil(IconShown)) << "a broadcast reaches the hidden tray window";

    // Back from the tray, the window is shown again, and its tray window still exists: no icon comes back.
    TrayMouse(WM_LBUTTONDBLCLK);
    ASSERT_TRUE(AppForm->Visible());
    ASSERT_FALSE(IconShown());
    ::PostMessageW(HWND_BROADCAST, taskbarCreated, 0, 0);
    PumpMessages(100);
    EXPECT_FALSE(IconShown());
}

TEST_F(Tray, ReopeningAfterTheShellLostTheIconShowsTheWindowAndReportsTheFailure) {
    Minimise();
    RemoveIconBehindTheComponentsBack();
    TBoxWatcher errors(KestrowTitle, 100);
    TrayMouse(WM_LBUTTONDBLCLK);
    EXPECT_TRUE(AppForm->Visible()) << "the window is shown before the icon's removal fails";
    EXPECT_FALSE(AppForm->trayIcon->Visible());
    ASSERT_TRUE(PumpUntil([&] { return !errors.Boxes().empty(); }));
    EXPECT_EQ(errors.Boxes()[0].Text, L"Cannot remove shell notification icon.");
    // Setting the value it already has does nothing, so no second report.
    AppForm->trayIcon->SetVisible(false);
    PumpMessages(200);
    EXPECT_EQ(errors.Boxes().size(), 1u);
}

// The program ends while another thread sends the tray icon's mouse notifications as fast as they are taken.
// The icon's removal waits on the shell, and a sent notification runs in any wait: none may reach a handler
// of the form, which is going away, nor open a menu.
TEST_F(Tray, TrayNotificationsDuringTheEndReachNoHandler) {
    Minimise();
    ASSERT_TRUE(InTray());
    const HWND tray = AppForm->trayIcon->Handle();
    std::atomic<bool> ending{false}, stop{false};
    std::atomic<int> late{0}, sent{0};
    auto count = [&](TObject*) {
        if (ending)
            ++late;
    };
    AppForm->trayIcon->OnDblClick = count;
    AppForm->pmeuTray->OnPopup = count;
    std::thread sender([&, menuNotice = TrayMenuNotice()] {
        for (UINT i = 0; !stop && ::IsWindow(tray); ++i) {
            DWORD_PTR ignored;
            if (::SendMessageTimeoutW(tray, TrayCallback, TTrayIcon::IconId,
                                      i % 2 ? menuNotice : WM_LBUTTONDBLCLK, SMTO_NORMAL, 100, &ignored) &&
                ending)
                ++sent;
            // A menu opened all the same must not hold the end for good.
            for (HWND open : OpenMenuWindows())
                ::PostMessageW(open, WM_KEYDOWN, VK_ESCAPE, 1);
        }
    });
    // The notifications sent so far were taken by a whole form.
    PumpMessages(100);
    ending = true;
    AppForm->Close();
    FApplication.reset();
    AppForm = nullptr;
    stop = true;
    sender.join();
    EXPECT_EQ(late, 0) << sent << " notifications were answered during the end";
    EXPECT_FALSE(IconInTray(tray, TTrayIcon::IconId));
}

// The shell announces a restart with TaskbarCreated from a process that may run at a lower integrity level
// than the program: the tray window lets that message through the filter as soon as it exists. Wine filters
// nothing, so the request itself is watched: a stand-in for the function records its calls.
TEST_F(Tray, TheTrayWindowLetsTaskbarCreatedThroughTheMessageFilter) {
    struct TCall {
        HWND Wnd;
        UINT Msg;
        DWORD Action;
    };
    static std::vector<TCall> calls;
    calls.clear();
    using TFilter = decltype(&::ChangeWindowMessageFilterEx);
    TFilter recorder = [](HWND Wnd, UINT Msg, DWORD Action, PCHANGEFILTERSTRUCT) -> BOOL {
        calls.push_back({Wnd, Msg, Action});
        return TRUE;
    };
    dyn::TStandIn standIn(dyn::Functions.ChangeWindowMessageFilterEx, recorder);
    // The form of the fixture made its tray window already, if anything did; a new tray icon makes its own.
    TTrayIcon icon(nullptr);
    ASSERT_TRUE(calls.empty()) << "nothing is filtered before the window exists";
    const HWND wnd = icon.Handle();
    ASSERT_TRUE(wnd);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Wnd, wnd);
    EXPECT_EQ(calls[0].Msg, ::RegisterWindowMessageW(L"TaskbarCreated"));
    EXPECT_EQ(calls[0].Action, 1u) << "MSGFLT_ALLOW";
}

// A shell that refuses the icon is said so through the debug trace once, not at every attempt.
TEST_F(Tray, AnIconTheShellRefusesIsTracedOnce) {
    Minimise();
    ASSERT_TRUE(IconShown());
    TDebugOutput trace;
    // The shell holds the icon already, so it refuses each of these adds.
    const UINT taskbarCreated = ::RegisterWindowMessageW(L"TaskbarCreated");
    for (int i = 0; i < 3; ++i)
        ::SendMessageW(AppForm->trayIcon->Handle(), taskbarCreated, 0, 0);
    EXPECT_EQ(trace.Count({"Kestrow:", "tray icon"}), 1u);
    EXPECT_TRUE(IconShown());
}

// A pin refused while only the tray icon shows is said there too: a notification from the icon with the
// warning icon, held back in the user's quiet time, in the words the balloon on the pin button uses. The
// shell's notification cannot be read back under Wine, so a stand-in records what the icon asks for and
// passes it on. Shown again, the main window says it with its balloon and leaves the tray alone.
TEST_F(Tray, APinRefusedWhileInTheTrayIsSaidByTheIcon) {
    TTargetProcess targets({L"托盘 拒绝"});
    const HWND target = targets.Window(0);
    RefusePinsAsForAnAdministratorsWindow();
    Minimise();
    ASSERT_TRUE(InTray());
    static std::vector<std::pair<DWORD, NOTIFYICONDATAW>> calls;
    calls.clear();
    using TNotify = BOOL(WINAPI*)(DWORD, NOTIFYICONDATAW*);
    TNotify recorder = [](DWORD Message, NOTIFYICONDATAW* Data) -> BOOL {
        calls.emplace_back(Message, *Data);
        return ::Shell_NotifyIconW(Message, Data);
    };
    dyn::TStandIn standIn(dyn::Functions.ShellNotifyIconW, recorder);

    EXPECT_FALSE(AppForm->ToggleTopmost(HandleFromWnd(target)));
    ASSERT_EQ(calls.size(), 1u);
    const NOTIFYICONDATAW& nid = calls[0].second;
    EXPECT_EQ(calls[0].first, DWORD(NIM_MODIFY));
    EXPECT_EQ(nid.hWnd, AppForm->trayIcon->Handle());
    EXPECT_EQ(nid.uID, TTrayIcon::IconId);
    EXPECT_EQ(nid.uFlags, UINT(NIF_INFO)) << "the tip, the image and the callback stay";
    EXPECT_EQ(nid.dwInfoFlags, DWORD(NIIF_WARNING | NIIF_RESPECT_QUIET_TIME));
    EXPECT_EQ(std::wstring(nid.szInfoTitle), L"无法置顶");
    EXPECT_EQ(std::wstring(nid.szInfo), L"该窗口的程序以管理员身份运行，本程序无权移动它。");
    EXPECT_TRUE(IconShown());
    EXPECT_FALSE(AppForm->RefusalHint() && AppForm->RefusalHint()->Shown());

    AppForm->RestoreFromTray();
    PumpMessages(50);
    calls.clear();
    EXPECT_FALSE(AppForm->ToggleTopmost(HandleFromWnd(target)));
    EXPECT_TRUE(calls.empty()) << "the tray said a refusal while the main window showed";
    ASSERT_TRUE(AppForm->RefusalHint() && AppForm->RefusalHint()->Shown());
    const_cast<TBalloonHint*>(AppForm->RefusalHint())->Hide();
}

namespace {
// The shell as Windows 11 has it: it speaks version 4 with the icon (Wine's may not), and, while Busy, it
// does not take an icon at all.
struct TShell {
    static inline bool Busy = false;
    static inline std::vector<UINT> Versions;
    static BOOL WINAPI NotifyIcon(DWORD Message, NOTIFYICONDATAW* Data) {
        if (Message == NIM_ADD && Busy)
            return FALSE;
        if (Message == NIM_SETVERSION) {
            Versions.push_back(Data->uVersion);
            return TRUE;
        }
        return ::Shell_NotifyIconW(Message, Data);
    }
};

void TrayNotice(UINT Event, POINT At) {
    ::SendMessageW(AppForm->trayIcon->Handle(), TrayCallback, MAKEWPARAM(At.x, At.y),
                   MAKELPARAM(Event, TTrayIcon::IconId));
}
} // namespace

// Version 4: Windows 11's keyboard reaches the icon. A keyboard selection and the context-menu key open the
// menu at the icon's anchor that the shell names, never at the pointer; Enter, which the shell says twice,
// opens it once; a right button's release waits for the WM_CONTEXTMENU that follows it; a single left click
// (NIN_SELECT) opens nothing.
TEST_F(Tray, Version4OpensTheMenuAtTheIconFromTheKeyboard) {
    TShell::Versions.clear();
    TShell::Busy = false;
    dyn::TStandIn standIn(dyn::Functions.ShellNotifyIconW, &TShell::NotifyIcon);
    Minimise();
    ASSERT_TRUE(AppForm->trayIcon->Version4());
    EXPECT_EQ(TShell::Versions, std::vector<UINT>{NOTIFYICON_VERSION_4});
    int opened = 0;
    const TNotifyEvent popup = AppForm->pmeuTray->OnPopup;
    AppForm->pmeuTray->OnPopup = [&opened, popup](TObject* Sender) {
        ++opened;
        popup(Sender);
    };
    ::SetCursorPos(100, 100);
    for (const UINT event : {UINT(NIN_KEYSELECT), UINT(WM_CONTEXTMENU)}) {
        SCOPED_TRACE(event == NIN_KEYSELECT ? "keyboard selection" : "context-menu key");
        PumpMessages(400);
        TMenuDriver driver({{WM_KEYDOWN, VK_ESCAPE}});
        TrayNotice(event, {300, 200});
        const TMenuDriver::TSeen seen = driver.Seen();
        ASSERT_TRUE(seen.Opened);
        EXPECT_EQ(seen.Rect.left, 300);
        EXPECT_EQ(seen.Rect.top, 200);
    }
    PumpMessages(400);
    opened = 0;
    {
        TMenuDriver driver({{WM_KEYDOWN, VK_ESCAPE}});
        TrayNotice(NIN_KEYSELECT, {300, 200});
        TrayNotice(NIN_KEYSELECT, {300, 200});
    }
    EXPECT_EQ(opened, 1) << "Enter's echo opened the menu again";
    opened = 0;
    TrayNotice(NIN_SELECT, {300, 200});
    TrayNotice(WM_RBUTTONUP, {300, 200});
    PumpMessages(100);
    EXPECT_EQ(opened, 0);
    AppForm->pmeuTray->OnPopup = popup;
    EXPECT_TRUE(InTray());
}

// A shell too busy to take the icon (just after sign-in) leaves the main window minimised on the taskbar, so
// that something of the program stays on screen; once the taskbar is made again and takes the icon, the
// window leaves the taskbar for it.
TEST_F(Tray, AnIconTheShellDoesNotTakeLeavesTheWindowOnTheTaskbarUntilItDoes) {
    TShell::Busy = true;
    dyn::TStandIn standIn(dyn::Functions.ShellNotifyIconW, &TShell::NotifyIcon);
    Minimise();
    EXPECT_TRUE(AppForm->Visible()) << "nothing of the program is on screen";
    EXPECT_TRUE(::IsIconic(AppForm->Handle()));
    EXPECT_FALSE(IconShown());
    TShell::Busy = false;
    ::SendMessageW(AppForm->trayIcon->Handle(), ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    PumpMessages(50);
    EXPECT_TRUE(InTray());
}
