// The painting of the window list's lines, checked on the pixels the list itself prints: the icon's place,
// the text's place, the line height that follows the tallest icon, and icons that survive being drawn.
#include "AppFixture.h"
#include "ListGeometry.h"
#include "TargetProcess.h"
#include "TestWindows.h"
#include "myctrls.h"

namespace {
uint32_t Rgb(COLORREF Colour) {
    return uint32_t(GetRValue(Colour)) << 16 | uint32_t(GetGValue(Colour)) << 8 | GetBValue(Colour);
}

// A 32-bit picture of a window's client area with a memory DC to draw on.
class TPicture {
  public:
    TPicture(int Width, int Height) : FWidth(Width) {
        FBitmap.reset(CreateDib32(Width, Height, &FBits));
        FDC.reset(::CreateCompatibleDC(nullptr));
        FOld = ::SelectObject(FDC.get(), FBitmap.get());
    }
    ~TPicture() { ::SelectObject(FDC.get(), FOld); }
    HDC DC() const { return FDC.get(); }
    uint32_t At(int X, int Y) const {
        ::GdiFlush();
        return FBits[Y * FWidth + X] & 0x00FFFFFF;
    }
    int Width() const { return FWidth; }

  private:
    int FWidth;
    TUniqueBitmap FBitmap;
    TUniqueDC FDC;
    HGDIOBJ FOld = nullptr;
    uint32_t* FBits = nullptr;
};
} // namespace

class ListDrawing : public AppFixture {
  protected:
    // True when the last ink of the line left of Right (within Span of it) lies in the lower third of the
    // line's text, as the dots of an ellipsis do; a letter cut through reaches up to its top.
    static bool EndsInDots(const TPicture& Picture, const RECT& Line, int Span, int Right) {
        const uint32_t fill = Rgb(::GetSysColor(COLOR_WINDOW));
        int last = -1, top = Line.bottom, bottom = Line.top;
        for (int x = Right - Span; x < Right; ++x)
            for (int y = Line.top + 1; y < Line.bottom - 1; ++y)
                if (Picture.At(x, y) != fill) {
                    last = x;
                    top = std::min(top, int(y));
                    bottom = std::max(bottom, int(y));
                }
        if (last < 0)
            return false;
        for (int x = last - 1; x <= last; ++x)
            for (int y = Line.top + 1; y < Line.bottom - 1; ++y)
                if (Picture.At(x, y) != fill && y < bottom - (bottom - top) / 3)
                    return false;
        return true;
    }
    static RECT LineRect(int Line) {
        RECT r{};
        ::SendMessageW(List().Handle(), LB_GETITEMRECT, WPARAM(Line), LPARAM(&r));
        return r;
    }
    static bool AllLinesAre(int Height) {
        for (int i = 0; i < List().Count(); ++i)
            if (::SendMessageW(List().Handle(), LB_GETITEMHEIGHT, WPARAM(i), 0) != Height)
                return false;
        return List().ItemHeight() == Height;
    }
    // What the list paints, as it would on screen, into a picture of its client area.
    static std::unique_ptr<TPicture> PrintList() {
        RECT client;
        ::GetClientRect(List().Handle(), &client);
        auto picture = std::make_unique<TPicture>(client.right, client.bottom);
        ::SendMessageW(List().Handle(), WM_PRINTCLIENT, WPARAM(picture->DC()), PRF_CLIENT | PRF_ERASEBKGND);
        return picture;
    }
    std::wstring FPlainClass = RegisterTestClass(nullptr);
};

TEST_F(ListDrawing, LineHeightRisesToTheTallestIconPaintedAndNeverFalls) {
    TUniqueIcon icon32 = MakeTestIcon(32, RGB(200, 0, 0)), icon48 = MakeTestIcon(48, RGB(0, 150, 0));
    TUniqueIcon icon16 = MakeTestIcon(16, RGB(0, 0, 200));
    TTestWindow a(RegisterTestClass(icon32.get()), L"三十二 32");
    EXPECT_EQ(List().ItemHeight(), 13);
    ShowMainForm();
    ASSERT_TRUE(PumpUntil([] { return AllLinesAre(32); }));

    auto b = std::make_unique<TTestWindow>(RegisterTestClass(icon48.get()), L"四十八 48");
    AppForm->RefreshWindows();
    ASSERT_TRUE(PumpUntil([] { return AllLinesAre(48); }));
    ASSERT_GE(LineOf(b->Handle()), 0);
    RECT r = LineRect(LineOf(a.Handle()));
    EXPECT_EQ(r.bottom - r.top, 48);

    // Without the tall icon, with a shorter one and new lines, the height stays where it is.
    b.reset();
    TTestWindow c(RegisterTestClass(icon16.get()), L"十六 16"), d(FPlainClass, L"新窗口 new");
    AppForm->RefreshWindows();
    PumpMessages(100);
    EXPECT_TRUE(AllLinesAre(48));
}

// A line learns its icon's height, not its width.
TEST_F(ListDrawing, LineHeightIsTheIconsHeightNotItsWidth) {
    TUniqueIcon narrow = MakeTestIcon(24, 40, RGB(200, 0, 0));
    TTestWindow a(RegisterTestClass(narrow.get()), L"窄 24x40");
    ShowMainForm();
    EXPECT_TRUE(PumpUntil([] { return AllLinesAre(40); }));
}

// Only painting raises the height: a refresh of a hidden list raises nothing, and a tall icon below the lines
// in sight raises the height once it is scrolled into sight, not before.
TEST_F(ListDrawing, OnlyLinesInSightRaiseTheHeight) {
    TUniqueIcon icon48 = MakeTestIcon(48, RGB(0, 150, 0));
    TTestWindow tall(RegisterTestClass(icon48.get()), L"四十八 below");
    std::vector<std::unique_ptr<TTestWindow>> above; // newer windows list first
    for (int i = 0; i < 20; ++i)
        above.push_back(std::make_unique<TTestWindow>(FPlainClass, L"上面 " + std::to_wstring(i)));
    AppForm->RefreshWindows();
    PumpMessages(50);
    EXPECT_EQ(List().ItemHeight(), 13) << "hidden list";

    ShowMainForm();
    ASSERT_TRUE(PumpUntil([] { return AllLinesAre(32); }));
    AppForm->RefreshWindows(); // a refresh of the list in sight
    PumpMessages(100);
    const int line = LineOf(tall.Handle());
    ASSERT_GE(line, 20);
    EXPECT_TRUE(AllLinesAre(32)) << "the tall icon's line is out of sight";

    ::SendMessageW(List().Handle(), LB_SETTOPINDEX, WPARAM(line), 0);
    EXPECT_TRUE(PumpUntil([] { return AllLinesAre(48); }));
}

// The height a refresh raises the lines to before the paint is the height painting alone reaches, whatever
// the lines' height before and wherever the tall icons lie about the bottom edge. Lines of mixed icon
// heights, painted without a refresh, against the rule.
TEST_F(ListDrawing, HeightRaisedBeforeThePaintIsTheHeightPaintingReaches) {
    AppForm->OnShow = nullptr;
    ShowMainForm();
    RECT client{};
    ::GetClientRect(List().Handle(), &client);
    // The list's 256 design pixels show six lines of 48 pixels and eight of 32, not more.
    ASSERT_GT(client.bottom, 240);
    ASSERT_LE(client.bottom, 256);
    const struct {
        int Start; // the lines' height before the paint
        std::vector<int> Icons;
    } cases[] = {
        {48, {32, 32, 32, 48, 48, 48, 64}},
        {13, {32, 32, 32, 48, 48, 48, 64}},
        {32, {48, 48, 48, 48, 48, 48, 64}},
        {32, {16, 32, 16, 32, 16, 32, 16, 32, 48}},
        {13, {64, 16, 16, 16, 48}},
        {32, {32, 32, 32, 48, 48, 48, 64}},
        {48, {48, 48, 48, 48, 48, 16, 64}},
        {32, {32, 32, 32, 32, 32, 32, 32, 48}},
        {32, {32, 32, 32, 32, 32, 32, 32, 32, 48}},
        {13, {13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 32}},
    };
    std::vector<TUniqueIcon> icons;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Start);
        SCOPED_TRACE(::testing::PrintToString(c.Icons));
        List().Clear();
        List().SetItemHeight(c.Start);
        icons.clear();
        for (int height : c.Icons) {
            icons.push_back(MakeTestIcon(height, RGB(0, 0, 200)));
            auto entry = std::make_unique<TListBoxItem>();
            entry->SetIconHandle(icons.back().get(), height);
            List().AddObject(L"高度 " + std::to_wstring(height), std::move(entry));
        }
        ::RedrawWindow(List().Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        PumpMessages(50);
        const int painted = List().ItemHeight();
        const int raised = RaisedHeightOfLinesInSight(c.Start, int(client.bottom), int(c.Icons.size()),
                                                      [&](int Index) { return c.Icons[size_t(Index)]; });
        EXPECT_EQ(raised, painted);
    }
}

TEST_F(ListDrawing, IconSitsAtTheTopLeftAndTheTextIsCentredBesideTheLine) {
    TUniqueIcon icon16 = MakeTestIcon(16, RGB(0, 0, 200)), icon32 = MakeTestIcon(32, RGB(200, 0, 0));
    TTestWindow small(RegisterTestClass(icon16.get()), L"十六像素 sixteen");
    TTestWindow normal(RegisterTestClass(icon32.get()), L"三十二像素 thirty-two");
    TTestWindow none(FPlainClass, L"没有图标 none");
    ShowMainForm();
    ASSERT_TRUE(PumpUntil([] { return AllLinesAre(32); }));
    const uint32_t window = Rgb(::GetSysColor(COLOR_WINDOW));
    struct Case {
        HWND wnd;
        int iconSize; // 0: no icon of its own
        COLORREF colour;
    } cases[] = {
        {small.Handle(), 16, RGB(0, 0, 200)}, {normal.Handle(), 32, RGB(200, 0, 0)}, {none.Handle(), 0, 0}};

    std::unique_ptr<TPicture> printed = PrintList();
    for (const Case& c : cases) {
        SCOPED_TRACE(WindowText(c.wnd).c_str());
        const int line = LineOf(c.wnd);
        ASSERT_GE(line, 0);
        const RECT r = LineRect(line);
        ASSERT_EQ(r.bottom - r.top, 32);
        if (c.iconSize) {
            EXPECT_EQ(printed->At(c.iconSize / 2, r.top + c.iconSize / 2), Rgb(c.colour));
            EXPECT_EQ(printed->At(c.iconSize - 3, r.top + 2),
                      Rgb(c.colour)); // the icon's own top-right pixel
            // Below a short icon the line's fill shows: the icon is neither centred nor scaled.
            EXPECT_EQ(printed->At(8, r.top + 24), c.iconSize == 32 ? Rgb(c.colour) : window);
        } else {
            // A window without an icon shows the system's application icon, as the system draws it there.
            TPicture expected(32, 32);
            RECT cell{0, 0, 32, 32};
            ::FillRect(expected.DC(), &cell, ::GetSysColorBrush(COLOR_WINDOW));
            ::DrawIconEx(expected.DC(), 0, 0, ::LoadIconW(nullptr, IDI_APPLICATION), 0, 0, 0, nullptr,
                         DI_NORMAL);
            int drawn = 0, mismatches = 0;
            for (int y = 1; y < 31; ++y)
                for (int x = 1; x < 32; ++x) {
                    drawn += expected.At(x, y) != window;
                    mismatches += expected.At(x, y) != printed->At(x, r.top + y);
                }
            EXPECT_GT(drawn, 100);
            EXPECT_EQ(mismatches, 0);
        }

        // The text, drawn independently at the place the rule gives, must match the list's pixel for pixel.
        const String title = WindowText(c.wnd);
        TPicture expected(printed->Width(), r.bottom);
        RECT all{0, 0, printed->Width(), r.bottom};
        ::FillRect(expected.DC(), &all, ::GetSysColorBrush(COLOR_WINDOW));
        HGDIOBJ oldFont = ::SelectObject(expected.DC(), AppForm->Font());
        SIZE extent{};
        ::GetTextExtentPoint32W(expected.DC(), title.c_str(), int(title.size()), &extent);
        ::SetBkColor(expected.DC(), ::GetSysColor(COLOR_WINDOW));
        ::SetTextColor(expected.DC(), ::GetSysColor(COLOR_WINDOWTEXT));
        ::TextOutW(expected.DC(), 37, CenteredTextTop(r.top, r.bottom, extent.cy), title.c_str(),
                   int(title.size()));
        ::SelectObject(expected.DC(), oldFont);
        int ink = 0, mismatches = 0;
        // The outermost pixels of the line may carry the focus rectangle, which the platform draws.
        for (int y = r.top + 1; y < r.bottom - 1; ++y)
            for (int x = 32; x < printed->Width() - 1; ++x) {
                ink += expected.At(x, y) != window;
                mismatches += expected.At(x, y) != printed->At(x, y);
            }
        EXPECT_GT(ink, 20);
        EXPECT_EQ(mismatches, 0);
    }

    // A selected line is filled with the highlight colour to its right end, the icon over it; its text is in
    // the highlight text colour and, the list having the focus, the focus rectangle frames it.
    ::SetFocus(List().Handle());
    SelectLineOf(small.Handle());
    printed = PrintList();
    const RECT r = LineRect(LineOf(small.Handle()));
    const uint32_t highlight = Rgb(::GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(printed->At(printed->Width() - 3, r.top + 2), highlight);
    EXPECT_EQ(printed->At(8, r.top + 24), highlight);
    EXPECT_EQ(printed->At(8, r.top + 8), Rgb(RGB(0, 0, 200)));
    int highlightText = 0, windowText = 0, frame = 0;
    for (int y = r.top + 1; y < r.bottom - 1; ++y)
        for (int x = 37; x < printed->Width() - 1; ++x) {
            highlightText += printed->At(x, y) == Rgb(::GetSysColor(COLOR_HIGHLIGHTTEXT));
            windowText += printed->At(x, y) == Rgb(::GetSysColor(COLOR_WINDOWTEXT));
        }
    for (int x = 37; x < printed->Width() - 1; ++x)
        frame += printed->At(x, r.top) != highlight;
    EXPECT_GT(highlightText, 20);
    EXPECT_EQ(windowText, 0);
    EXPECT_GT(frame, (printed->Width() - 38) / 3) << "dotted: every other pixel";
}

// A window without an icon still gets a line as tall as a standard icon.
TEST_F(ListDrawing, ALineWithoutAnIconIsAsTallAsAStandardIcon) {
    // The one line comes from here: any window of the desktop with an icon would raise the height anyway.
    AppForm->OnShow = nullptr;
    TTestWindow none(FPlainClass, L"没有图标 none");
    AddWindowLine(L"没有图标 none", none.Handle());
    ShowMainForm();
    EXPECT_TRUE(PumpUntil([] { return AllLinesAre(::GetSystemMetrics(SM_CYICON)); }));
}

TEST_F(ListDrawing, DrawingALineManyTimesLeavesItsIconIntact) {
    TUniqueIcon icon = MakeTestIcon(32, RGB(0, 160, 160));
    TTestWindow w(RegisterTestClass(icon.get()), L"反复绘制 repainted");
    ShowMainForm();
    const int line = LineOf(w.Handle());
    ASSERT_GE(line, 0);
    std::unique_ptr<TPicture> printed;
    for (int i = 0; i < 300; ++i)
        printed = PrintList();
    const RECT r = LineRect(line);
    EXPECT_EQ(printed->At(16, r.top + 16), Rgb(RGB(0, 160, 160)));
    ICONINFO info{};
    ASSERT_TRUE(::GetIconInfo(icon.get(), &info));
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    EXPECT_EQ(CheckedCast<TListBoxItem>(List().Object(line))->IconHandle(), icon.get());
}

// A pinned line carries a mark at its right end in the line's text colour; its icon and text stay pixel for
// pixel where they were, other lines do not change, and the mark goes with the pin. The line is repainted
// when the pin state changes, whoever changes it.
TEST_F(ListDrawing, PinnedLinesCarryAMarkAndTheirIconAndTextStay) {
    TUniqueIcon icon = MakeTestIcon(32, RGB(0, 120, 0));
    TTestWindow pinned(RegisterTestClass(icon.get()), L"钉住 pinned"), plain(FPlainClass, L"不钉 plain");
    ShowMainForm();
    ASSERT_TRUE(PumpUntil([] { return AllLinesAre(32); }));
    const RECT p = LineRect(LineOf(pinned.Handle())), q = LineRect(LineOf(plain.Handle()));
    std::unique_ptr<TPicture> before = PrintList();
    const int width = before->Width();
    // The mark's room at the right end: its own width and two margins, at the form's resolution.
    const int markLeft = width - AppForm->Scale(16);
    auto count = [&](const TPicture& Picture, const RECT& Line, int FromX, int ToX, auto Predicate) {
        int n = 0;
        for (int y = Line.top + 1; y < Line.bottom - 1; ++y)
            for (int x = FromX; x < ToX; ++x)
                n += Predicate(Picture.At(x, y), x, y);
        return n;
    };
    const uint32_t text = Rgb(::GetSysColor(COLOR_WINDOWTEXT));
    ASSERT_EQ(count(*before, p, markLeft, width - 1, [&](uint32_t c, int, int) { return c == text; }), 0);

    ::UpdateWindow(List().Handle());
    ASSERT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(pinned.Handle())));
    RECT dirty{};
    EXPECT_TRUE(::GetUpdateRect(List().Handle(), &dirty, FALSE) && dirty.top <= p.top &&
                dirty.bottom >= p.bottom)
        << "the line is repainted when it is pinned";
    std::unique_ptr<TPicture> after = PrintList();
    EXPECT_GT(count(*after, p, markLeft, width - 1, [&](uint32_t c, int, int) { return c == text; }),
              AppForm->Scale(12))
        << "a mark in the text colour";
    EXPECT_EQ(count(*after, p, 0, markLeft, [&](uint32_t c, int x, int y) { return c != before->At(x, y); }),
              0)
        << "icon and text unmoved";
    EXPECT_EQ(count(*after, q, 0, width - 1, [&](uint32_t c, int x, int y) { return c != before->At(x, y); }),
              0)
        << "the unpinned line unchanged";

    // Selected, the mark takes the highlight text colour as the text does.
    SelectLineOf(pinned.Handle());
    std::unique_ptr<TPicture> selected = PrintList();
    const uint32_t highlightText = Rgb(::GetSysColor(COLOR_HIGHLIGHTTEXT));
    EXPECT_GT(
        count(*selected, p, markLeft, width - 1, [&](uint32_t c, int, int) { return c == highlightText; }),
        AppForm->Scale(12));
    EXPECT_EQ(count(*selected, p, markLeft, width - 1, [&](uint32_t c, int, int) { return c == text; }), 0);
    List().SetItemIndex(-1);

    ::UpdateWindow(List().Handle());
    ASSERT_FALSE(AppForm->ToggleTopmost(HandleFromWnd(pinned.Handle())));
    EXPECT_TRUE(::GetUpdateRect(List().Handle(), &dirty, FALSE) && dirty.top <= p.top &&
                dirty.bottom >= p.bottom)
        << "the line is repainted when it is unpinned";
    std::unique_ptr<TPicture> unpinned = PrintList();
    EXPECT_EQ(
        count(*unpinned, p, 0, width - 1, [&](uint32_t c, int x, int y) { return c != before->At(x, y); }), 0)
        << "the mark goes with the pin";
}

// A long title ends in an ellipsis at the line's end, and on a pinned line before the mark: no text is drawn
// under the mark, and the last ink before either end is the ellipsis's dots, which sit on the baseline, not a
// letter cut through.
TEST_F(ListDrawing, ALongTitleEndsInAnEllipsisAndStopsBeforeTheMark) {
    TTestWindow longTitle(FPlainClass, std::wstring(80, L'W'));
    ShowMainForm();
    ASSERT_TRUE(PumpUntil([] { return AllLinesAre(32); }));
    const int line = LineOf(longTitle.Handle());
    std::unique_ptr<TPicture> printed = PrintList();
    const RECT r = LineRect(line);
    const int width = printed->Width();
    ASSERT_GT(List().TextWidth(List().Text(line)), width - 37) << "a title too long for its line";
    // The rightmost column may carry the focus rectangle, which the platform draws.
    EXPECT_TRUE(EndsInDots(*printed, r, AppForm->Scale(40), width - 1)) << "an ellipsis ends a plain line";

    AppForm->ToggleTopmost(HandleFromWnd(longTitle.Handle()));
    printed = PrintList();
    const uint32_t window = Rgb(::GetSysColor(COLOR_WINDOW));
    // A column of fill between the text and the mark, through the line's whole height.
    const int gap = width - AppForm->Scale(8 + 4) - AppForm->Scale(2);
    for (int y = r.top + 1; y < r.bottom - 1; ++y)
        EXPECT_EQ(printed->At(gap, y), window) << y;
    int ink = 0;
    for (int y = r.top + 1; y < r.bottom - 1; ++y)
        ink += printed->At(gap - AppForm->Scale(20), y) != window;
    EXPECT_GT(ink, 0) << "the title runs up to there";
    EXPECT_TRUE(EndsInDots(*printed, r, AppForm->Scale(40), gap)) << "an ellipsis ends the title";
    AppForm->ToggleTopmost(HandleFromWnd(longTitle.Handle()));
}

// A window whose program has higher rights shows the system's shield at the line's right end, in colour,
// where a pinned line shows its mark; its long title ends in an ellipsis before it.
TEST_F(ListDrawing, AnElevatedWindowsLineShowsAShieldAtItsEnd) {
    // The elevated program has two windows, the plain one is another program's.
    TTargetProcess elevatedProgram({L"管理员 " + std::wstring(80, L'W'), L"管理员 乙"}),
        plainProgram({L"普通 plain"});
    const HWND raised = elevatedProgram.Window(0), plainWindow = plainProgram.Window(0);
    int asked = 0; // by the lines painted
    const DWORD elevatedId = elevatedProgram.Id();
    ChangeListCalls([elevatedId, &asked](TWindowList::TWindowCalls& Calls) {
        Calls.IsElevated = [elevatedId, &asked](TWindowHandle Window) {
            ++asked;
            DWORD processId = 0;
            ::GetWindowThreadProcessId(WndFromHandle(Window), &processId);
            return processId == elevatedId;
        };
    });
    ShowMainForm();
    ASSERT_TRUE(PumpUntil([] { return AllLinesAre(32); }));
    std::unique_ptr<TPicture> printed = PrintList();
    int width = printed->Width();
    const uint32_t window = Rgb(::GetSysColor(COLOR_WINDOW)), text = Rgb(::GetSysColor(COLOR_WINDOWTEXT));
    // Pixels of the end cell that are neither the fill nor the text's ink: the shield's colours.
    auto coloured = [&](const RECT& Line) {
        int n = 0;
        for (int y = Line.top; y < Line.bottom; ++y)
            for (int x = width - AppForm->Scale(20); x < width - AppForm->Scale(4); ++x)
                n += printed->At(x, y) != window && printed->At(x, y) != text;
        return n;
    };
    const RECT e = LineRect(LineOf(raised)), p = LineRect(LineOf(plainWindow));
    EXPECT_GT(coloured(e), AppForm->Scale(16)) << "a shield in colour";
    EXPECT_GT(coloured(LineRect(LineOf(elevatedProgram.Window(1)))), AppForm->Scale(16))
        << "on each window of the program";
    EXPECT_EQ(coloured(p), 0) << "none on another window's line";
    const int gap = width - AppForm->Scale(16 + 4) - AppForm->Scale(2);
    EXPECT_TRUE(EndsInDots(*printed, e, AppForm->Scale(40), gap)) << "an ellipsis ends the title";
    const int asks = asked;
    PrintList();
    EXPECT_EQ(asked, asks) << "a line asks once, when it is first painted";
    // Moved to a monitor of another scale (Wine has one monitor, so the system's notice is given by hand):
    // the shield is drawn anew at that monitor's DPI, not shrunk or stretched from the system's.
    EXPECT_EQ(AppForm->WindowList().ShieldSize(), AppForm->Scale(16));
    const UINT dpi = ::MulDiv(AppForm->Scale(96), 3, 2);
    RECT bounds{};
    ::GetWindowRect(AppForm->Handle(), &bounds);
    ::SendMessageW(AppForm->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&bounds));
    printed = PrintList();
    width = printed->Width();
    EXPECT_EQ(AppForm->WindowList().ShieldSize(), ::MulDiv(16, int(dpi), 96));
    EXPECT_GT(coloured(LineRect(LineOf(raised))), AppForm->Scale(16)) << "no shield at the new scale";
}
