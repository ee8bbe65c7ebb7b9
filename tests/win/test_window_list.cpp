// The refresh: which windows become lines and submenu items, their titles, icons and pictures, who owns what,
// and the bound on waiting for windows that do not answer.
#include "AppFixture.h"
#include "BalloonHint.h"
#include "DynCalls.h"
#include "WindowCatalogue.h"
#include "TestWindows.h"
#include "myctrls.h"
#include <commctrl.h>
#include <climits>
#include <cstdio>

namespace {
using TClock = std::chrono::steady_clock;

long long MillisecondsSince(TClock::time_point Start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - Start).count();
}

// The picture's pixels as stored: 32-bit BGRA, top row first.
std::vector<uint32_t> PicturePixels(TBitmap& Picture) {
    std::vector<uint32_t> pixels(size_t(Picture.Width()) * size_t(Picture.Height()));
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = Picture.Width();
    bi.bmiHeader.biHeight = -Picture.Height();
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    TWindowDC screen(nullptr);
    ::GetDIBits(screen.Get(), Picture.Handle(), 0, UINT(Picture.Height()), pixels.data(), &bi,
                DIB_RGB_COLORS);
    return pixels;
}

// The icon drawn at its own size over a background of one colour, as the screen would show it.
std::vector<uint32_t> IconOver(HICON Icon, int Size, uint32_t Background) {
    uint32_t* bits = nullptr;
    TUniqueBitmap bitmap(CreateDib32(Size, Size, &bits));
    std::fill_n(bits, size_t(Size) * size_t(Size), Background);
    TUniqueDC dc(::CreateCompatibleDC(nullptr));
    const HGDIOBJ old = ::SelectObject(dc.get(), bitmap.get());
    ::DrawIconEx(dc.get(), 0, 0, Icon, 0, 0, 0, nullptr, DI_NORMAL);
    ::SelectObject(dc.get(), old);
    ::GdiFlush();
    std::vector<uint32_t> pixels(bits, bits + size_t(Size) * size_t(Size));
    for (uint32_t& pixel : pixels)
        pixel &= 0x00FFFFFF;
    return pixels;
}

// How many pixels of the picture, blended over a background of one colour as a menu blends it (premultiplied
// alpha), differ from what the screen shows there; a step of rounding in a colour is no difference.
int PixelsUnlike(const std::vector<uint32_t>& Picture, const std::vector<uint32_t>& Screen,
                 uint32_t Background) {
    int unlike = 0;
    for (size_t i = 0; i < Picture.size(); ++i) {
        const uint32_t alpha = Picture[i] >> 24;
        for (int shift = 0; shift < 24; shift += 8) {
            const int blended =
                int(Picture[i] >> shift & 0xFF) + int(Background >> shift & 0xFF) * int(255 - alpha) / 255;
            if (std::abs(blended - int(Screen[i] >> shift & 0xFF)) > 2) {
                ++unlike;
                break;
            }
        }
    }
    return unlike;
}

const COLORREF Transparent = 0xFFFFFFFF;

uint32_t Opaque(COLORREF Colour) {
    return 0xFF000000u | uint32_t(GetRValue(Colour)) << 16 | uint32_t(GetGValue(Colour)) << 8 |
           GetBValue(Colour);
}
} // namespace

class WindowList : public AppFixture {
  protected:
    static void Refresh() { AppForm->RefreshWindows(); }
    static TListBoxItem* Entry(int Line) { return CheckedCast<TListBoxItem>(List().Object(Line)); }
    static TMenuItem* Item(int Index) { return AppForm->miWinProcs->Items(Index); }
    // The lines that carry the window, in list order.
    static std::vector<int> LinesOf(HWND Window) {
        std::vector<int> lines;
        for (int i = 0; i < List().Count(); ++i)
            if (Entry(i)->WindowHandle() == HandleFromWnd(Window))
                lines.push_back(i);
        return lines;
    }
    // Every line has its item at the same index, with the same title and the window handle as tag.
    static void ExpectItemsMatchLines() {
        ASSERT_EQ(AppForm->miWinProcs->Count(), List().Count());
        for (int i = 0; i < List().Count(); ++i) {
            EXPECT_EQ(Item(i)->Caption, List().Text(i)) << i;
            EXPECT_EQ(TWindowHandle(Item(i)->Tag), Entry(i)->WindowHandle()) << i;
            EXPECT_TRUE(Item(i)->OnClick) << i;
        }
    }
    std::wstring FPlainClass = RegisterTestClass(nullptr);
};

TEST_F(WindowList, ListsVisibleTitledWindowsThatAreNotOwnedPopups) {
    TTestWindow owner(FPlainClass, L"主窗口 owner");
    struct Case {
        const wchar_t* title;
        DWORD style;
        bool owned;
        bool listed;
    } cases[] = {
        {L"可见窗口 visible", WS_OVERLAPPEDWINDOW | WS_VISIBLE, false, true},
        {L"隐藏窗口 hidden", WS_OVERLAPPEDWINDOW, false, false},
        {L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, false, false},
        {L"对话框 owned popup", WS_POPUP | WS_CAPTION | WS_VISIBLE, true, false},
        {L"工具窗口 owned overlapped", WS_OVERLAPPEDWINDOW | WS_VISIBLE, true, true},
        {L"无主弹出 unowned popup", WS_POPUP | WS_CAPTION | WS_VISIBLE, false, true},
    };
    std::vector<std::unique_ptr<TTestWindow>> windows;
    for (const Case& c : cases)
        windows.push_back(
            std::make_unique<TTestWindow>(FPlainClass, c.title, c.style, c.owned ? owner.Handle() : nullptr));
    ShowMainForm();
    List().SetItemIndex(0);
    Refresh();

    EXPECT_EQ(List().ItemIndex(), -1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::vector<int> lines = LinesOf(windows[i]->Handle());
        ASSERT_EQ(lines.size(), cases[i].listed ? 1u : 0u) << i;
        if (cases[i].listed) {
            EXPECT_EQ(List().Text(lines[0]), cases[i].title);
        }
    }
    EXPECT_EQ(LinesOf(owner.Handle()).size(), 1u);
    ExpectItemsMatchLines();
}

TEST_F(WindowList, TitlesAreTakenAsReadAndNeedNotBeUnique) {
    std::wstring longTitle;
    for (int i = 0; i < 300; ++i)
        longTitle += L"窗口标题"[i % 4];
    TTestWindow twinA(FPlainClass, L"同名窗口"), twinB(FPlainClass, L"同名窗口"),
        longOne(FPlainClass, longTitle);
    Refresh();

    ASSERT_EQ(LinesOf(twinA.Handle()).size(), 1u);
    ASSERT_EQ(LinesOf(twinB.Handle()).size(), 1u);
    EXPECT_NE(LinesOf(twinA.Handle())[0], LinesOf(twinB.Handle())[0]);
    ASSERT_EQ(LinesOf(longOne.Handle()).size(), 1u);
    int line = LinesOf(longOne.Handle())[0];
    EXPECT_EQ(List().Text(line), longTitle.substr(0, 254));
    EXPECT_EQ(Item(line)->Caption, longTitle.substr(0, 254));
    ExpectItemsMatchLines();
}

TEST_F(WindowList, EachRefreshRebuildsFromNothingAndTheLinesOwnTheirEntries) {
    TUniqueIcon icon = MakeTestIcon(32, RGB(200, 0, 0));
    std::wstring iconClass = RegisterTestClass(icon.get());
    TTestWindow a(iconClass, L"甲"), b(FPlainClass, L"乙"),
        c(FPlainClass, L"丙", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, icon.get());
    auto snapshot = [] {
        std::vector<std::tuple<String, TWindowHandle, HICON, String>> lines;
        for (int i = 0; i < List().Count(); ++i)
            lines.emplace_back(List().Text(i), Entry(i)->WindowHandle(), Entry(i)->IconHandle(),
                               Item(i)->Caption);
        return lines;
    };
    Refresh();
    auto first = snapshot();
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(List().ObjectCount(), List().Count());
    Refresh();
    EXPECT_EQ(snapshot(), first);
    EXPECT_EQ(List().ObjectCount(), List().Count());
    ExpectItemsMatchLines();

    // Deleting a line frees its entry but leaves the submenu alone; the icon stays the class's.
    List().Delete(LinesOf(b.Handle())[0]);
    EXPECT_EQ(List().ObjectCount(), List().Count());
    EXPECT_EQ(AppForm->miWinProcs->Count(), List().Count() + 1);
    ICONINFO info{};
    ASSERT_TRUE(::GetIconInfo(icon.get(), &info));
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);

    // The entries go with the list: one of a kind that counts its own lives stands for them.
    struct TCountedEntry : TListBoxItem {
        explicit TCountedEntry(int& Alive) : FAlive(Alive) { ++FAlive; }
        ~TCountedEntry() override { --FAlive; }
        int& FAlive;
    };
    int alive = 0;
    List().AddObject(L"计数", std::make_unique<TCountedEntry>(alive));
    ASSERT_EQ(alive, 1);
    AppForm->Close();
    FApplication.reset();
    AppForm = nullptr;
    EXPECT_EQ(alive, 0);
}

TEST_F(WindowList, ClassIconComesFirstAndThePictureTakesTheIconsSize) {
    TUniqueIcon classIcon = MakeTestIcon(32, RGB(200, 0, 0)), ownIcon = MakeTestIcon(32, RGB(0, 0, 200));
    TUniqueIcon bigIcon = MakeTestIcon(48, RGB(0, 150, 0)), monochrome = MakeMonochromeIcon(16);
    const int standard = ::GetSystemMetrics(SM_CYICON);
    TTestWindow both(RegisterTestClass(classIcon.get()), L"类图标 class and own",
                     WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, ownIcon.get());
    TTestWindow own(FPlainClass, L"自有图标 own only", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr,
                    ownIcon.get());
    TTestWindow none(FPlainClass, L"无图标 none");
    const HICON application = ::LoadIconW(nullptr, IDI_APPLICATION);
    TTestWindow big(RegisterTestClass(bigIcon.get()), L"大图标 48");
    TTestWindow mono(RegisterTestClass(monochrome.get()), L"单色图标 monochrome");
    TThreadWindow otherThread(L"另一线程 other thread", ownIcon.get(), false);
    struct Case {
        HWND window;
        HICON icon;
        int size;
        COLORREF colour; // the picture's centre; Transparent: transparent, 0: the application icon's
        HICON shown;     // what the picture shows
    } cases[] = {
        {both.Handle(), classIcon.get(), 32, RGB(200, 0, 0), classIcon.get()},
        {own.Handle(), ownIcon.get(), 32, RGB(0, 0, 200), ownIcon.get()},
        {none.Handle(), nullptr, standard, 0, application},
        {big.Handle(), bigIcon.get(), 48, RGB(0, 150, 0), bigIcon.get()},
        {mono.Handle(), monochrome.get(), standard, Transparent, monochrome.get()},
        {otherThread.Handle(), ownIcon.get(), 32, RGB(0, 0, 200), ownIcon.get()},
    };
    Refresh();
    for (const Case& c : cases) {
        SCOPED_TRACE(WindowText(c.window).c_str());
        EXPECT_EQ(GetWindowIcon(HandleFromWnd(c.window)), c.icon);
        std::vector<int> lines = LinesOf(c.window);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(Entry(lines[0])->IconHandle(), c.icon);
        TBitmap& picture = Item(lines[0])->Bitmap();
        ASSERT_EQ(picture.Width(), c.size);
        ASSERT_EQ(picture.Height(), c.size);
        std::vector<uint32_t> pixels = PicturePixels(picture);
        // The icon's transparent margin is transparent in the picture.
        EXPECT_EQ(pixels[size_t(c.size * (c.size - 1))], 0u);
        if (c.colour)
            EXPECT_EQ(pixels[size_t(c.size / 2 * c.size + c.size / 2)],
                      c.colour == Transparent ? 0u : Opaque(c.colour));
        // Over any menu colour, the picture shows what the icon shows over it, pixel for pixel.
        for (const uint32_t background : {0x00FFFFFFu, 0u, 0x000078D7u}) {
            EXPECT_EQ(PixelsUnlike(pixels, IconOver(c.shown, c.size, background), background), 0)
                << std::hex << background;
        }
        const auto opaque = std::count_if(pixels.begin(), pixels.end(), [](uint32_t P) { return P >> 24; });
        EXPECT_GT(opaque, c.colour == Transparent ? 0 : c.size * c.size / 4) << "a picture, not a box";
    }
}

// Lines with one icon show one bitmap in the submenu; a picture changed or outlived by another keeps what the
// other shows.
TEST_F(WindowList, PicturesOfOneIconShareABitmapThatNoneChangesForTheOthers) {
    TUniqueIcon icon = MakeTestIcon(32, RGB(200, 0, 0));
    const std::wstring iconClass = RegisterTestClass(icon.get());
    TTestWindow first(iconClass, L"同一图标 first"), second(iconClass, L"同一图标 second");
    Refresh();
    const std::vector<int> a = LinesOf(first.Handle()), b = LinesOf(second.Handle());
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(Item(a[0])->Bitmap().Handle(), Item(b[0])->Bitmap().Handle());

    auto source = std::make_unique<TBitmap>();
    source->SetIcon(TIcon(icon.get()));
    const std::vector<uint32_t> drawn = PicturePixels(*source);
    TBitmap changed, kept;
    changed.Assign(source.get());
    kept.Assign(source.get());
    {
        TBitmapCanvas canvas = changed.Draw();
        canvas.BrushColor = RGB(0, 0, 200);
        canvas.FillRect(RECT{0, 0, 4, 4});
    }
    EXPECT_EQ(PicturePixels(*source), drawn);
    EXPECT_EQ(PicturePixels(changed)[0] & 0x00FFFFFF, Opaque(RGB(0, 0, 200)) & 0x00FFFFFF);
    source.reset();
    EXPECT_EQ(PicturePixels(kept), drawn);
}

// Menus cannot show a bitmap that is selected into a DC: a picture is selected only while a canvas draws on
// it, and none of a refresh's pictures is left selected.
TEST_F(WindowList, APictureIsSelectedIntoADCOnlyWhileItIsDrawnOn) {
    TUniqueDC dc(::CreateCompatibleDC(nullptr));
    ASSERT_TRUE(dc);
    // A bitmap selected into one DC cannot be selected into another.
    const auto selectable = [&dc](HBITMAP Bitmap) {
        const HGDIOBJ old = ::SelectObject(dc.get(), Bitmap);
        if (old)
            ::SelectObject(dc.get(), old);
        return old != nullptr;
    };
    TUniqueIcon icon = MakeTestIcon(32, RGB(0, 0, 200));
    TBitmap picture;
    picture.SetIcon(TIcon(icon.get()));
    EXPECT_TRUE(selectable(picture.Handle()));
    {
        TBitmapCanvas canvas = picture.Draw();
        EXPECT_FALSE(selectable(picture.Handle()));
    }
    EXPECT_TRUE(selectable(picture.Handle()));

    TTestWindow window(RegisterTestClass(icon.get()), L"选入 DC");
    Refresh();
    ASSERT_GT(AppForm->miWinProcs->Count(), 0);
    for (int i = 0; i < AppForm->miWinProcs->Count(); ++i) {
        ASSERT_TRUE(Item(i)->HasBitmap());
        EXPECT_TRUE(selectable(Item(i)->Bitmap().Handle())) << i;
    }
}

// The button, the tray menu's refresh and the list menu's refresh all run the one refresh.
TEST_F(WindowList, EveryRefreshCommandRebuildsTheListAndTheSubmenu) {
    const std::pair<std::wstring, std::function<void()>> commands[] = {
        {L"button", [] { Click(AppForm->btnRefresh); }},
        {L"tray menu", [] { Choose(AppForm->miRefreshWins); }},
        {L"list menu", [] { Choose(AppForm->miRefreshProcs); }},
    };
    for (const auto& [name, run] : commands) {
        SCOPED_TRACE(StringToUtf8(name));
        TTestWindow newcomer(FPlainClass, L"新窗口 " + name);
        ASSERT_TRUE(LinesOf(newcomer.Handle()).empty());
        run();
        EXPECT_EQ(LinesOf(newcomer.Handle()).size(), 1u);
        ExpectItemsMatchLines();
    }
}

TEST_F(WindowList, OwnMainWindowIsListedOnlyWhenVisibleAtTheRefresh) {
    ShowMainForm();
    ASSERT_TRUE(AppForm->Visible());
    EXPECT_TRUE(LinesOf(AppForm->Handle()).empty());
    AppForm->RefreshWindows();
    ASSERT_EQ(LinesOf(AppForm->Handle()).size(), 1u);
    EXPECT_EQ(List().Text(LinesOf(AppForm->Handle())[0]), AppForm->Caption());
}

// The program's own pop-ups, the list's tooltip and the refusal balloon, are titled with what they say: a
// refresh while they show (a pointer resting on a cut title, then a refresh) lists neither, as a line or as a
// submenu item.
TEST_F(WindowList, TheProgramsTooltipAndBalloonAreNeverListed) {
    const std::wstring longTitle = L"提示 " + std::wstring(90, L'W');
    TTestWindow cut(FPlainClass, longTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // Clear of the list, which the tip shows over only while it lies under the pointer.
    ::SetWindowPos(cut.Handle(), nullptr, 760, 600, 240, 120, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowMainForm();
    ::SetForegroundWindow(AppForm->Handle());
    const HWND list = AppForm->lbxProces->Handle();
    const RECT r = List().ItemRect(LinesOf(cut.Handle()).at(0));
    POINT at{r.left + 20, (r.top + r.bottom) / 2}, screen = at;
    ::ClientToScreen(list, &screen);
    ::SetCursorPos(screen.x, screen.y);
    LoopUntil([] { return false; });
    ::PostMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    ASSERT_TRUE(LoopUntil([] {
        const HWND tip = AppForm->lbxProces->HintHandle();
        return tip && ::IsWindowVisible(tip);
    }));
    const HWND tip = AppForm->lbxProces->HintHandle();
    TBalloonHint balloon(AppForm->Handle());
    const std::wstring balloonText = L"气球 balloon";
    balloon.ShowWarning(AppForm->btnTopmost->Handle(), L"气球标题", balloonText.c_str());
    ASSERT_TRUE(balloon.Shown());
    ASSERT_EQ(WindowText(tip), longTitle);
    ASSERT_EQ(WindowText(balloon.Handle()), balloonText);
    Refresh();
    ASSERT_TRUE(::IsWindowVisible(tip) && balloon.Shown());
    ExpectItemsMatchLines();
    for (const HWND popUp : {tip, balloon.Handle()}) {
        EXPECT_TRUE(LinesOf(popUp).empty()) << WindowText(popUp).c_str();
    }
    EXPECT_EQ(LinesOf(cut.Handle()).size(), 1u);
    EXPECT_EQ(LinesOf(AppForm->Handle()).size(), 1u) << "the main window itself is listed";
}

// The balloon goes by itself once its time is over, without another warning to take it down.
TEST_F(WindowList, TheBalloonHidesByItselfAfterItsTime) {
    ShowMainForm();
    TBalloonHint balloon(AppForm->Handle(), 100);
    balloon.ShowWarning(AppForm->btnTopmost->Handle(), L"气球标题", L"一会儿就走");
    ASSERT_TRUE(balloon.Shown());
    // Generous for a slow machine: the fault is a balloon that stays for good.
    EXPECT_TRUE(PumpUntil([&] { return !balloon.Shown(); }, 5000));
}

TEST_F(WindowList, WindowsThatDoNotAnswerCostTheRefreshAtMostItsBound) {
    TUniqueIcon icon = MakeTestIcon(32, RGB(0, 0, 200));
    TTestWindow answering(FPlainClass, L"应答窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, icon.get());
    // Costs are measured against the quickest of three refreshes without such windows, so that one slow
    // refresh can neither hide a cost nor make one up.
    long long quickest = LLONG_MAX;
    auto start = TClock::now();
    for (int i = 0; i < 3; ++i) {
        start = TClock::now();
        Refresh();
        quickest = std::min(quickest, MillisecondsSince(start));
    }

    {
        // Alone, a window that does not answer costs its own allowance, 50 ms, and gives no icon.
        TThreadWindow stalled(L"无响应 single", icon.get(), true);
        start = TClock::now();
        EXPECT_EQ(GetWindowIcon(HandleFromWnd(stalled.Handle())), nullptr);
        const long long single = MillisecondsSince(start);
        EXPECT_GE(single, 45);
        EXPECT_LT(single, 125);
    }

    {
        // In a refresh, too, one such window costs only its own allowance, not what the refresh may spend on
        // all of them: well under 150 ms, where a longer allowance or the refresh's 250 ms would be the
        // fault.
        TThreadWindow stalled(L"无响应 in a refresh", icon.get(), true);
        start = TClock::now();
        Refresh();
        const long long added = MillisecondsSince(start) - quickest;
        std::printf("[ refresh  ] one window that does not answer: %lld ms\n", added);
        EXPECT_LT(added, 140);
        ASSERT_EQ(LinesOf(stalled.Handle()).size(), 1u);
        EXPECT_EQ(Entry(LinesOf(stalled.Handle())[0])->IconHandle(), nullptr);
    }

    // Eight of them would cost 400 ms at 50 ms each; the refresh stops waiting once its 250 ms are spent.
    std::vector<std::unique_ptr<TThreadWindow>> stalled;
    for (int i = 0; i < 8; ++i)
        stalled.push_back(std::make_unique<TThreadWindow>(L"无响应 " + std::to_wstring(i), icon.get(), true));
    start = TClock::now();
    Refresh();
    const long long added = MillisecondsSince(start) - quickest;
    EXPECT_GE(added, IconWaitPerRefreshMs - 10);
    EXPECT_LT(added, IconWaitPerRefreshMs + 100);
    for (const auto& w : stalled) {
        std::vector<int> lines = LinesOf(w->Handle());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(Entry(lines[0])->IconHandle(), nullptr);
    }
    // A window of this thread is asked directly and keeps its icon, spent budget or not.
    ASSERT_EQ(LinesOf(answering.Handle()).size(), 1u);
    EXPECT_EQ(Entry(LinesOf(answering.Handle())[0])->IconHandle(), icon.get());
    ExpectItemsMatchLines();
}

// A long refresh that never waits (windows of this thread, slow to give their titles: nothing is asked of
// another thread) still lets in what other threads send to the program: a message sent to the form from
// another thread meanwhile is answered long before the refresh ends.
TEST_F(WindowList, ALongRefreshAnswersMessagesSentMeanwhile) {
    static std::atomic<bool> slow{false};
    TUniqueIcon icon = MakeTestIcon(32, RGB(120, 0, 120));
    const std::wstring cls = RegisterTestClass(icon.get(), [](HWND W, UINT M, WPARAM P, LPARAM L) {
        if (M == WM_GETTEXT && slow)
            ::Sleep(10);
        return ::DefWindowProcW(W, M, P, L);
    });
    std::vector<std::unique_ptr<TTestWindow>> windows;
    for (int i = 0; i < 100; ++i)
        windows.push_back(
            std::make_unique<TTestWindow>(cls, L"慢标题 " + std::to_wstring(i), WS_POPUP | WS_VISIBLE));
    const HWND form = AppForm->Handle();
    std::atomic<bool> stop{false}, done{false};
    std::atomic<long long> worstUs{0};
    std::thread sender([&] {
        while (!stop) {
            const auto sent = TClock::now();
            DWORD_PTR ignored;
            ::SendMessageTimeoutW(form, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
            const long long us =
                std::chrono::duration_cast<std::chrono::microseconds>(TClock::now() - sent).count();
            worstUs = std::max(worstUs.load(), us);
            ::Sleep(2);
        }
        done = true;
    });
    PumpMessages(50);
    worstUs = 0;
    slow = true;
    const auto start = TClock::now();
    Refresh();
    const long long refreshMs = MillisecondsSince(start);
    slow = false;
    stop = true;
    PumpUntil([&] { return bool(done); });
    sender.join();
    std::printf("[ refresh  ] %d windows in %lld ms: a message sent meanwhile waited at most %lld ms\n",
                List().Count(), refreshMs, worstUs.load() / 1000);
    ASSERT_GE(List().Count(), 100);
    ASSERT_GT(refreshMs, 500) << "too quick to tell";
    EXPECT_LT(worstUs.load() / 1000, refreshMs / 3);
    // The refresh lets messages in every few hundredths of a second, whatever the refresh's length.
    EXPECT_LT(worstUs.load() / 1000, 120);
}

// A cloaked window is as far out of sight as a hidden one: no line, no submenu item. Wine cloaks nothing, so
// the test names the cloaked windows; the system's own answer under Wine lists them all.
TEST_F(WindowList, CloakedWindowsAreLeftOutOfTheListAndTheSubmenu) {
    TTestWindow cloaked(FPlainClass, L"隐身 cloaked"), shown(FPlainClass, L"可见 shown");
    Refresh();
    EXPECT_EQ(LinesOf(cloaked.Handle()).size(), 1u) << "Wine answers: not cloaked";

    const HWND hidden = cloaked.Handle();
    ChangeListCalls([hidden](TWindowList::TWindowCalls& Calls) {
        Calls.IsCloaked = [hidden](TWindowHandle Window) { return WndFromHandle(Window) == hidden; };
    });
    Refresh();
    EXPECT_TRUE(LinesOf(cloaked.Handle()).empty());
    EXPECT_EQ(LinesOf(shown.Handle()).size(), 1u);
    ExpectItemsMatchLines();
    for (int i = 0; i < AppForm->miWinProcs->Count(); ++i)
        EXPECT_NE(TWindowHandle(Item(i)->Tag), HandleFromWnd(hidden));
}

// The system's query behind the refresh's: the window manager's cloaked attribute, non-zero when cloaked; a
// failed answer (Windows 7, Wine) means shown.
TEST(OtherWindows, CloakedIsTheCloakedAttributeOfTheWindowManager) {
    const struct {
        const char* Name;
        HRESULT(WINAPI* Query)(HWND, DWORD, void*, DWORD);
        bool Cloaked;
    } cases[] = {
        {"cloaked by the shell",
         [](HWND, DWORD Attribute, void* Value, DWORD Size) -> HRESULT {
             if (Attribute != 14 || Size != sizeof(DWORD))
                 return E_INVALIDARG;
             *static_cast<DWORD*>(Value) = 2;
             return S_OK;
         },
         true},
        {"not cloaked",
         [](HWND, DWORD, void* Value, DWORD) -> HRESULT {
             *static_cast<DWORD*>(Value) = 0;
             return S_OK;
         },
         false},
        {"no answer", [](HWND, DWORD, void*, DWORD) -> HRESULT { return E_NOTIMPL; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const dyn::TStandIn standIn(dyn::Functions.DwmGetWindowAttribute, c.Query);
        EXPECT_EQ(OtherWindows::IsCloaked(HandleFromWnd(::GetDesktopWindow())), c.Cloaked);
    }
    EXPECT_FALSE(OtherWindows::IsCloaked(HandleFromWnd(::GetDesktopWindow()))) << "Wine cloaks nothing";
}
