// The main window as the layout describes it: size, controls, tab order, anchors, placement, menus, and the
// error box that catches what a handler throws.
#include "AppFixture.h"
#include "SysUtils.h"

namespace {
RECT ClientRectOf(HWND Wnd) {
    // GetClientRect reports the left and top as zero, so callers read right and bottom directly as
    // width and height.
    RECT r{};
    ::GetClientRect(Wnd, &r);
    return r;
}

// Grows the wanted client area by the frame that the window's own styles call for. The adjusted
// left and top come out negative, so the outer size is right minus left and bottom minus top, not
// right and bottom alone. FALSE means no menu bar is counted in.
void ResizeClient(HWND Wnd, int Width, int Height) {
    RECT outer{0, 0, Width, Height};
    ::AdjustWindowRectEx(&outer, DWORD(::GetWindowLongW(Wnd, GWL_STYLE)), FALSE,
                         DWORD(::GetWindowLongW(Wnd, GWL_EXSTYLE)));
    ::SetWindowPos(Wnd, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Whatever the resize leaves in the queue is handled here, so callers can read the controls'
    // bounds straight away.
    PumpMessages();
}

// Lists the direct children only, in menu order; a separator shows up as the caption "-", which
// lets the menu test check grouping too.
std::vector<std::wstring> Captions(const TMenuItem& Parent) {
    std::vector<std::wstring> captions;
    for (int i = 0; i < Parent.Count(); ++i)
        captions.push_back(Parent.Items(i)->Caption);
    return captions;
}

int ScreenDpi() {
    // A null window gives the device context of the whole screen, so the result does not depend on
    // the form under test.
    TWindowDC dc(nullptr);
    return ::GetDeviceCaps(dc.Get(), LOGPIXELSY);
}

struct TExpectedControl {
    const wchar_t* Name;
    // Edges, not position and size, in unscaled design units: Label1's {135, 14, 183, 27} is 48
    // wide and 13 high.
    RECT Rect;
    const wchar_t* Caption;
};
} // namespace

class MainWindow : public AppFixture {};

// Design values are for 96 dots per inch; the same tests run on a 144-dpi screen, where every edge is 1.5
// times as far from the origin.
int S(int DesignValue) {
    // MulDiv rounds to the nearest whole number where plain integer division would cut off: at 144
    // dpi, 39 becomes 58.5 and then 59. AppForm must exist before this is called.
    return MulDiv(DesignValue, AppForm->PixelsPerInch(), 96);
}

TEST_F(MainWindow, HasTheDesignedClientSizeControlsAndFont) {
    // Every expected size below is scaled by the form's own resolution, so a wrong value there
    // would cancel out. This check ties it to the real screen first.
    EXPECT_EQ(AppForm->PixelsPerInch(), ScreenDpi()) << "laid out at the screen's resolution";
    RECT client = ClientRectOf(AppForm->Handle());
    EXPECT_EQ(client.right, S(356));
    EXPECT_EQ(client.bottom, S(303));
    // This test program carries no version information, so the caption takes the fall-back.
    EXPECT_EQ(AppForm->Caption(), L"Tavrik窗口置顶 0.0.0.0");
    EXPECT_FALSE(AppForm->Visible()) << "created hidden; the loop shows it";

    const TExpectedControl expected[] = {
        {L"Label1", {135, 14, 183, 27}, L"热键：F8"},    {L"btnHelp", {8, 8, 83, 33}, L"帮助(&H)"},
        {L"lbxProces", {8, 39, 348, 295}, L""},          {L"btnTopmost", {273, 8, 348, 33}, L"置顶(&T)"},
        {L"btnRefresh", {192, 8, 267, 33}, L"刷新(&R)"},
    };
    for (const TExpectedControl& e : expected) {
        auto* control = CheckedCast<TWinControl>(AppForm->FindComponent(e.Name));
        // A failed ASSERT leaves the test, which keeps the lines below from using a null control.
        ASSERT_NE(control, nullptr) << e.Name;
        RECT r = control->BoundsRect();
        EXPECT_EQ(r.left, S(e.Rect.left)) << e.Name;
        EXPECT_EQ(r.top, S(e.Rect.top)) << e.Name;
        EXPECT_EQ(r.right, S(e.Rect.right)) << e.Name;
        EXPECT_EQ(r.bottom, S(e.Rect.bottom)) << e.Name;
        EXPECT_EQ(control->Caption(), e.Caption) << e.Name;

        HFONT font = reinterpret_cast<HFONT>(::SendMessageW(control->Handle(), WM_GETFONT, 0, 0));
        LOGFONTW lf{};
        ASSERT_TRUE(::GetObjectW(font, sizeof lf, &lf)) << e.Name;
        EXPECT_STREQ(lf.lfFaceName, L"Tahoma") << e.Name;
        // A negative height asks for the character height without internal leading. Eight points
        // at 96 dpi is 8 * 96 / 72 = 10.67, rounded to 11, so -11 is expected; at 144 dpi it is
        // -16.
        EXPECT_EQ(lf.lfHeight, -MulDiv(8, AppForm->PixelsPerInch(), 72)) << e.Name;
    }
    // Nothing is cut: the label's text fits its rectangle in the label's own font.
    {
        HWND label = AppForm->Label1->Handle();
        TWindowDC dc(label);
        // A fresh device context measures with the system font, so the label's font has to be
        // selected before the text is measured. The guard is declared after dc and is therefore
        // destroyed before it.
        TSelectGuard font(dc.Get(), reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0)));
        std::wstring text = AppForm->Label1->Caption();
        SIZE extent{};
        ::GetTextExtentPoint32W(dc.Get(), text.c_str(), int(text.size()), &extent);
        RECT r = ClientRectOf(label);
        EXPECT_LE(extent.cx, r.right + S(4)) << "a few pixels of the last glyph's side bearing may overhang";
        EXPECT_LE(extent.cy, r.bottom + S(1));
    }
    EXPECT_EQ(AppForm->lbxProces->ItemHeight(), S(13));
    EXPECT_EQ(AppForm->lbxProces->Count(), 0);
    LONG listStyle = ::GetWindowLongW(AppForm->lbxProces->Handle(), GWL_STYLE);
    EXPECT_TRUE(listStyle & LBS_OWNERDRAWVARIABLE);
    EXPECT_TRUE(listStyle & LBS_HASSTRINGS) << "type-ahead search needs the texts in the control";
    // Without the sort style, the control leaves lines in the order they are added.
    EXPECT_FALSE(listStyle & LBS_SORT);
}

// The label says whether F8 works: "热键：F8" when the key is the program's, a longer text when another
// program holds it; either fits between the help button and the refresh button, its right edge where the
// layout puts it, and follows the right edge of the window.
TEST_F(MainWindow, HotKeyLabelSaysWhetherF8IsAvailable) {
    // The free case runs first because the fixture has already built a form at this point; only
    // the taken case needs a rebuild.
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "F8 held elsewhere" : "F8 free");
        if (taken) {
            // The order matters. The old form goes first so that its hold on F8 ends, then this
            // thread takes the key, and only then is a new form built, which finds the key in use.
            TearDown();
            ASSERT_TRUE(::RegisterHotKey(nullptr, 1, 0, VK_F8));
            SetUp();
        }
        EXPECT_EQ(AppForm->hotKey->Registered(), !taken);
        const std::wstring text = AppForm->Label1->Caption();
        EXPECT_EQ(text, taken ? L"热键：F8 不可用" : L"热键：F8");
        ShowMainForm();
        for (const int dx : {0, 100}) {
            ResizeClient(AppForm->Handle(), S(356 + dx), S(303));
            const RECT label = AppForm->Label1->BoundsRect();
            // The right edge is the fixed one: 183 at the design width and 283 when the client is
            // 100 wider. The left edge is only bounded by the help button, because the longer text
            // needs more room on that side.
            EXPECT_EQ(label.right, S(183 + dx));
            EXPECT_EQ(label.top, S(14));
            EXPECT_GE(label.left, AppForm->btnHelp->BoundsRect().right);
            EXPECT_LE(label.right, AppForm->btnRefresh->BoundsRect().left);
            HWND wnd = AppForm->Label1->Handle();
            TWindowDC dc(wnd);
            TSelectGuard font(dc.Get(), reinterpret_cast<HFONT>(::SendMessageW(wnd, WM_GETFONT, 0, 0)));
            SIZE extent{};
            ::GetTextExtentPoint32W(dc.Get(), text.c_str(), int(text.size()), &extent);
            EXPECT_LE(extent.cx, label.right - label.left + S(4)) << "the text fits";
        }
    }
    ::UnregisterHotKey(nullptr, 1);
}

TEST_F(MainWindow, TabCyclesThroughHelpListPinRefresh) {
    // GetNextDlgTabItem passes over controls that are not visible, so the form has to be shown
    // before the order is asked for.
    ShowMainForm();
    HWND form = AppForm->Handle();
    HWND order[] = {AppForm->btnHelp->Handle(), AppForm->lbxProces->Handle(), AppForm->btnTopmost->Handle(),
                    AppForm->btnRefresh->Handle()};
    // The remainder closes the ring: after the last entry, index 3, the expected next control is
    // entry 0, the help button.
    for (size_t i = 0; i < std::size(order); ++i)
        EXPECT_EQ(::GetNextDlgTabItem(form, order[i], FALSE), order[(i + 1) % std::size(order)]) << i;
    EXPECT_FALSE(::GetWindowLongW(AppForm->Label1->Handle(), GWL_STYLE) & WS_TABSTOP);

    // The real key, through the loop's dialog handling.
    ::SetFocus(AppForm->btnHelp->Handle());
    MSG msg{form, WM_KEYDOWN, VK_TAB, 0, 0, {}};
    // The key message belongs to the control that has the focus, so the button replaces the form
    // given in the initializer. IsDialogMessageW is then called with it directly, without going
    // through the queue.
    msg.hwnd = AppForm->btnHelp->Handle();
    EXPECT_TRUE(::IsDialogMessageW(form, &msg));
    EXPECT_EQ(::GetFocus(), AppForm->lbxProces->Handle());
}

TEST_F(MainWindow, AnchorsFollowTheClientArea) {
    ShowMainForm();
    // Larger, smaller, then the design size again; the last step shows that the controls return to
    // their first places with no drift left over.
    struct Case {
        int Width, Height;
    } sizes[] = {{456, 403}, {306, 253}, {356, 303}};
    for (const Case& s : sizes) {
        ResizeClient(AppForm->Handle(), S(s.Width), S(s.Height));
        // The difference is taken between scaled sizes, as the anchors see it. At 120 dpi, 306
        // becomes 383 and 356 becomes 445, so dx is -62, while scaling -50 itself would give -62.5
        // and could round the other way.
        int dx = S(s.Width) - S(356), dy = S(s.Height) - S(303);
        RECT help = AppForm->btnHelp->BoundsRect();
        EXPECT_EQ(help.left, S(8));
        EXPECT_EQ(help.top, S(8));
        RECT label = AppForm->Label1->BoundsRect();
        EXPECT_EQ(label.left, S(135) + dx);
        EXPECT_EQ(label.top, S(14));
        EXPECT_EQ(label.right, S(183) + dx);
        EXPECT_EQ(AppForm->btnRefresh->BoundsRect().left, S(192) + dx);
        EXPECT_EQ(AppForm->btnTopmost->BoundsRect().left, S(273) + dx);
        EXPECT_EQ(AppForm->btnTopmost->BoundsRect().top, S(8));
        RECT list = AppForm->lbxProces->BoundsRect();
        EXPECT_EQ(list.left, S(8));
        EXPECT_EQ(list.top, S(39));
        // The list is held on all four sides, so it stretches: its left and top stay while its
        // right and bottom follow the client area. The label and the two right-hand buttons move
        // without changing width.
        EXPECT_EQ(list.right, S(348) + dx) << s.Width;
        EXPECT_EQ(list.bottom, S(295) + dy) << s.Height;
    }
}

TEST_F(MainWindow, FirstShowCentresOnTheDesktopAndLaterShowsKeepThePlace) {
    ShowMainForm();
    RECT r;
    ::GetWindowRect(AppForm->Handle(), &r);
    int vw = ::GetSystemMetrics(SM_CXVIRTUALSCREEN), vh = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
    int vx = ::GetSystemMetrics(SM_XVIRTUALSCREEN), vy = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    // The virtual screen spans all monitors and its origin can be negative, so the origin is added
    // after halving the spare room. With vx = -1920, vw = 3840 and a window 372 wide, left is
    // -1920 + 1734 = -186.
    EXPECT_EQ(r.left, vx + (vw - (r.right - r.left)) / 2);
    EXPECT_EQ(r.top, vy + (vh - (r.bottom - r.top)) / 2);
    EXPECT_TRUE(AppForm->Visible());

    // Hiding and moving to a spot away from the centre makes a second centring visible: the next
    // show would then not leave the window at 10, 20.
    AppForm->Hide();
    ::SetWindowPos(AppForm->Handle(), nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowMainForm();
    ::GetWindowRect(AppForm->Handle(), &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
}

TEST_F(MainWindow, MenusAndTrayIconAreBuiltFromTheLayout) {
    EXPECT_EQ(Captions(*AppForm->pmeuTray->Items()),
              (std::vector<std::wstring>{L"置顶切换(&W)", L"点选置顶(&P)", L"全部还原(&U)", L"刷新窗口(&R)",
                                         L"-", L"打开主界面(&M)", L"关于软件(&A)", L"-", L"退出(&X)"}));
    EXPECT_EQ(Captions(*AppForm->pmeuItems->Items()),
              (std::vector<std::wstring>{L"置顶(&T)", L"透明度(&O)", L"前置(&S)", L"-", L"点选置顶(&P)",
                                         L"全部还原(&U)", L"-", L"关闭(&C)", L"-", L"刷新(&R)"}));
    // The captions alone do not prove which objects were built, so the first tray item and the
    // last list item are compared with the form's own fields.
    EXPECT_EQ(AppForm->pmeuTray->Items()->Items(0), AppForm->miWinProcs);
    EXPECT_EQ(AppForm->pmeuItems->Items()->Items(9), AppForm->miRefreshProcs);
    EXPECT_EQ(AppForm->lbxProces->PopupMenu, AppForm->pmeuItems);
    EXPECT_EQ(AppForm->trayIcon->PopupMenu, AppForm->pmeuTray);
    EXPECT_EQ(AppForm->trayIcon->Hint, L"Tavrik窗口置顶");
    EXPECT_FALSE(AppForm->trayIcon->Visible());
    // One handler serves a button and its menu item alike.
    for (TMenuItem* item :
         {AppForm->miRefreshWins, AppForm->miRefreshProcs, AppForm->miTopMostProc, AppForm->miAbout,
          AppForm->miShowWin, AppForm->miExit, AppForm->miSwitchToThisWindow, AppForm->miCloseProc,
          AppForm->miPickWin, AppForm->miPickProc, AppForm->miRestoreAllWins, AppForm->miRestoreAllProcs})
        EXPECT_TRUE(bool(item->OnClick)) << item->Name;
    EXPECT_FALSE(bool(AppForm->miWinProcs->OnClick));
}

TEST_F(MainWindow, AHandlerErrorIsShownInTheErrorBoxAndTheLoopGoesOn) {
    ShowMainForm();
    // Each case pairs a throwing function with the text the box should show. A full stop is
    // expected only where the message lacks an end mark: "List index Error" gains one, while
    // "Stream read error." and "Done!" stay as they are. The last case covers an exception with
    // narrow text.
    struct Case {
        std::function<void()> Throw;
        const wchar_t* Shown;
    } cases[] = {
        {[] { throw EStringListError(L"List index Error"); }, L"List index Error."},
        {[] { throw Exception(L"Stream read error."); }, L"Stream read error."},
        {[] { throw Exception(L"Done!"); }, L"Done!"},
        {[] { throw std::runtime_error("plain failure"); }, L"plain failure."},
    };
    for (const Case& c : cases) {
        // A new watcher for each case, made before the click, so that the count of one below
        // concerns this case's box alone.
        TBoxWatcher watcher(KestrowTitle);
        // The handler holds a reference to c and is good only within this pass; the next pass, or
        // the final handler after the loop, replaces it before the button is clicked again.
        AppForm->btnHelp->OnClick = [&](TObject*) { c.Throw(); };
        // A real press, through the window procedure and its barrier.
        Click(AppForm->btnHelp);
        ASSERT_TRUE(PumpUntil([&] { return !watcher.Boxes().empty(); }));
        auto boxes = watcher.Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text, c.Shown);
        // LoadIconW returns a shared handle for a system icon, so comparing handles is enough to
        // identify it.
        EXPECT_EQ(boxes[0].Icon, ::LoadIconW(nullptr, IDI_ERROR));
        EXPECT_FALSE(boxes[0].HasCancel);
        EXPECT_EQ(boxes[0].Owner, AppForm->Handle()) << "modal to the main window";
    }
    // Still alive and still answering.
    bool clicked = false;
    AppForm->btnHelp->OnClick = [&](TObject*) { clicked = true; };
    Click(AppForm->btnHelp);
    EXPECT_TRUE(clicked);
}

TEST_F(MainWindow, AShowHandlerErrorIsShownAndTheWindowShowsAllTheSame) {
    // The watcher has to exist before the form is shown, since the handler throws during the
    // showing itself.
    TBoxWatcher watcher(KestrowTitle);
    AppForm->OnShow = [](TObject*) { throw Exception(L"show failed"); };
    ShowMainForm();
    ASSERT_TRUE(PumpUntil([&] { return !watcher.Boxes().empty(); }));
    EXPECT_EQ(watcher.Boxes()[0].Text, L"show failed.");
    EXPECT_TRUE(AppForm->Visible());
}
