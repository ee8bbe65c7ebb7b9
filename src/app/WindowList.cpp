// The refresh of the window list and the tray submenu, and the painting of the list's lines.
#include "WindowList.h"
#include "DynCalls.h"
#include "Waits.h"
#include "ScopeExit.h"
#include "WindowCatalogue.h"
#include "OtherWindows.h"
#include "myctrls.h"
#include <algorithm>
#include <exception>
#include <utility>

namespace {
// How often a long refresh lets messages that other threads send to the program run.
constexpr int64_t LetSentMessagesInUs = 20000;
} // namespace

const TPictureMemo::TEntry* TPictureMemo::Find(HICON Icon) const {
    for (const TEntry& entry : FEntries)
        if (entry.Icon == Icon)
            return &entry;
    return nullptr;
}

void TPictureMemo::Remember(const TEntry& Entry) {
    if (FEntries.size() < Capacity) {
        FEntries.push_back(Entry);
        return;
    }
    FEntries[FNext] = Entry;
    FNext = (FNext + 1) % Capacity;
}

struct TWindowList::TRefreshState {
    // Every top-level window, in the order the enumeration delivered them.
    std::vector<TWindowHandle> Windows;
    TIconWaitBudget IconWait{IconWaitPerRefreshMs};
    TPictureMemo Pictures;
};

TWindowList::TWindowList(TParts Parts) : FParts(Parts) {
    FApplicationIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
}

TWindowList::~TWindowList() = default;

void TWindowList::Refresh(TRefreshFor Reason) {
    FPending = true;
    FPendingForShowing = FPendingForShowing || Reason == TRefreshFor::Showing;
    RunPending();
}

void TWindowList::RunPending() {
    // A refresh asked for while one runs, or while a menu shows the submenu's items, would pull lines and
    // items from under them. It is remembered instead and runs from the message queue once they are done
    // (PostPending); any number of such requests make one refresh.
    if (!FPending || FRefresh || FParts.TrayMenu.Tracking() || FParts.ListMenu.Tracking())
        return;
    FPending = false;
    RunRefresh(std::exchange(FPendingForShowing, false) ? TRefreshFor::Showing : TRefreshFor::Request);
}

void TWindowList::PostPending() {
    if (FPending)
        ::PostMessageW(FParts.Form.Handle(), CM_PENDINGREFRESH, 0, 0);
}

void TWindowList::RunRefresh(TRefreshFor Reason) {
    FRefresh = std::make_unique<TRefreshState>();
    // A request that came during this refresh is posted, not run here: requests that keep coming during each
    // refresh still leave the queue its turn.
    TScopeExit done([this] {
        FRefresh.reset();
        PostPending();
    });
    TListBox& lines = FParts.Lines;
    lines.BeginUpdate();
    TScopeExit update([&lines] { lines.EndUpdate(); });
    lines.Clear();
    FParts.Items.Clear();
    // The shell's windows are looked for class by class through every window of the desktop: what other
    // threads sent meanwhile is let in before the enumeration takes its own turn.
    FParts.Shell.Find();
    LetSentMessagesIn();
    FRefresh->Windows = TopLevelWindows();
    // A refresh for the showing runs before the form appears, so it would not list the form anyway; one
    // deferred from a showing runs after, and keeps the same promise.
    const TWindowHandle leftOut = Reason == TRefreshFor::Showing ? HandleFromWnd(FParts.Form.Handle()) : 0;
    // Every call below that asks a window may let messages that other threads send run handlers of ours,
    // which may toggle, close a line, open a menu or ask for another refresh (deferred); so each window is
    // taken by value and the list, the submenu and the memo are reached afresh after every wait.
    int64_t lastLetIn = NowMicroseconds();
    for (size_t i = 0; i < FRefresh->Windows.size(); ++i) {
        // Thousands of windows whose titles and icons come without asking them (reading them is a round trip
        // to the window server all the same) would otherwise keep messages sent to the program waiting for
        // the whole refresh.
        if (const int64_t now = NowMicroseconds(); now - lastLetIn >= LetSentMessagesInUs) {
            LetSentMessagesIn();
            lastLetIn = now;
        }
        const TWindowHandle window = FRefresh->Windows[i];
        // Cloaked windows (another virtual desktop's, say) are as far out of sight as hidden ones.
        if (window == leftOut || !IsListable(window, FParts.Shell) || FCalls.IsCloaked(window))
            continue;
        const std::wstring title = WindowTitle(window);
        if (title.empty())
            continue;
        // Waits, bounded, for a window of another thread.
        const HICON icon = GetWindowIcon(window, &FRefresh->IconWait);
        AddWindow(window, title.c_str(), icon);
    }
    RaiseLinesAboutToBePainted(Reason);
    if (OnListed)
        OnListed();
}

void TWindowList::RaiseLinesAboutToBePainted(TRefreshFor Reason) {
    // A list in sight, or in a form being shown, is painted right after a refresh, and the lines it paints
    // raise the line height. Raised from inside the paint, the height lays every line out again and the list
    // is painted twice, the scroll bar included (which alone costs milliseconds under Wine); raised here,
    // inside the refresh's update, it costs neither. So the lines the coming paint will draw, from the top
    // (the refresh emptied the list), raise it now as their painting would; the drawing still raises it for
    // any line it meets later.
    TListBox& lines = FParts.Lines;
    const bool painted = ::IsWindowVisible(lines.Handle()) || Reason == TRefreshFor::Showing;
    if (!painted || ::IsIconic(FParts.Form.Handle()))
        return;
    RECT client{};
    ::GetClientRect(lines.Handle(), &client);
    lines.SetItemHeight(
        RaisedHeightOfLinesInSight(lines.ItemHeight(), int(client.bottom), lines.Count(),
                                   [this](int Index) { return LineIcon(LineEntry(Index)).Height; }));
}

void TWindowList::AddWindow(TWindowHandle Window, const wchar_t* Title, HICON Icon) {
    const TWindowHandle handle = Window;
    auto item = std::make_unique<TMenuItem>();
    item->Caption = Title;
    item->Tag = TagFromHandle(handle);
    TBitmap& picture = item->Bitmap();
    TPictureMemo& memo = FRefresh->Pictures;
    if (!Icon) {
        if (!FApplicationPicture.Handle())
            FApplicationPicture.SetIcon(TIcon(FApplicationIcon));
        picture.Assign(&FApplicationPicture);
    } else if (TMenuItem* drawn = DrawnBefore(memo.Find(Icon))) {
        picture.Assign(&drawn->Bitmap());
    } else {
        picture.SetIcon(TIcon(Icon));
        memo.Remember({Icon, FParts.Items.Count(), item->Tag});
    }
    // The picture has the icon's size: the line learns its icon's height from it, once, and its painting
    // never measures the icon again.
    const int iconHeight = picture.Height();
    item->OnClick = OnItemClick;
    FParts.Items.Add(std::move(item));

    auto entry = std::make_unique<TListBoxItem>();
    entry->SetWindowHandle(handle);
    entry->SetIconHandle(Icon, iconHeight);
    FParts.Lines.AddObject(Title, std::move(entry));
}

bool TWindowList::LineElevated(int Index) {
    auto* entry = CheckedCast<TListBoxItem>(FParts.Lines.Object(Index));
    if (!entry)
        return false;
    // Asked when the line is first painted, not at the refresh: only the lines in sight pay for the question,
    // which costs several round trips to the server under Wine, and rights never change in a process's life.
    if (!entry->ElevationKnown())
        entry->SetElevated(FCalls.IsElevated(entry->WindowHandle()));
    return entry->Elevated();
}

TMenuItem* TWindowList::DrawnBefore(const TPictureMemo::TEntry* Entry) const {
    if (!Entry || Entry->Index >= FParts.Items.Count())
        return nullptr;
    TMenuItem* item = FParts.Items.Items(Entry->Index);
    return item->Tag == Entry->Tag && item->HasBitmap() ? item : nullptr;
}

const TListBoxItem* TWindowList::LineEntry(int Index) const {
    return CheckedCast<TListBoxItem>(FParts.Lines.Object(Index));
}

TWindowList::TLineIcon TWindowList::LineIcon(const TListBoxItem* Entry) const {
    if (!Entry)
        return {nullptr, ::GetSystemMetrics(SM_CYICON)};
    return {Entry->IconHandle() ? Entry->IconHandle() : FApplicationIcon, Entry->IconHeight()};
}

HICON TWindowList::ShieldAt(int Size) {
    if (Size != FShieldSize) {
        FShieldSize = Size;
        // The system's own image at exactly the size asked for; without comctl32 6, its shared image at the
        // system's small-icon size, borrowed and drawn to the size.
        FOwnShield.reset(
            dyn::LoadIconWithScaleDown(nullptr, MAKEINTRESOURCEW(32518) /* IDI_SHIELD */, Size, Size));
        FShield = FOwnShield ? FOwnShield.get()
                             : static_cast<HICON>(::LoadImageW(nullptr, MAKEINTRESOURCEW(32518), IMAGE_ICON,
                                                               ::GetSystemMetrics(SM_CXSMICON),
                                                               ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    }
    return FShield;
}

int TWindowList::LineOf(TWindowHandle Window) const {
    for (int i = 0; i < FParts.Lines.Count(); ++i)
        if (const TListBoxItem* entry = LineEntry(i); entry && entry->WindowHandle() == Window)
            return i;
    return -1;
}

TWindowList::TLineEnd TWindowList::LineEndOf(int Index, const RECT& Rect) {
    const TListBoxItem* entry = LineEntry(Index);
    if (!entry)
        return {TLineEnd::None, {}, {}};
    const TForm& form = FParts.Form;
    // A window of higher rights shows the shield where a pin would be: it cannot be pinned from here.
    if (LineElevated(Index))
        return {TLineEnd::Shield,
                ShieldCellOf(Rect.right, Rect.top, Rect.bottom, form.Scale(16), form.Scale(4)),
                {}};
    if (IsPinned && IsPinned(entry->WindowHandle()))
        return {
            TLineEnd::Pin,
            {},
            PinPictureOf(Rect.right, Rect.top, Rect.bottom, form.Scale(8), form.Scale(12), form.Scale(4))};
    return {TLineEnd::None, {}, {}};
}

int TWindowList::TLineEnd::TextRight(int LineRight) const {
    switch (Kind) {
    case Shield:
        return Cell.TextRight;
    case Pin:
        return Mark.TextRight;
    case None:
        break;
    }
    return LineRight;
}

bool TWindowList::TitleCut(int Index) {
    TListBox& lines = FParts.Lines;
    const RECT r = lines.ItemRect(Index);
    if (::IsRectEmpty(&r))
        return false;
    const int textLeft = IconCellRight(r.top, r.bottom);
    return lines.TextWidth(lines.Text(Index)) > LineEndOf(Index, r).TextRight(r.right) - textLeft;
}

void TWindowList::DrawLine(int Index, RECT Rect) {
    TListBox& lines = FParts.Lines;
    const TLineIcon icon = LineIcon(LineEntry(Index));
    TCanvas& canvas = lines.Canvas();
    canvas.FillRect(Rect);
    const int textLeft = IconCellRight(Rect.top, Rect.bottom);
    // Raising the height lays every line out again and repaints the list; what is drawn below is then painted
    // over at the new height.
    lines.SetItemHeight(RaisedItemHeight(lines.ItemHeight(), icon.Height));
    // Drawn at its own size; the handle is borrowed, the window's or the system's.
    if (icon.Handle)
        ::DrawIconEx(canvas.Handle(), Rect.left, Rect.top, icon.Handle, 0, 0, 0, nullptr, DI_NORMAL);
    const String text = lines.Text(Index);
    const int textTop = CenteredTextTop(Rect.top, Rect.bottom, canvas.TextHeight(text));
    const TLineEnd end = LineEndOf(Index, Rect);
    // Cut where TitleCut says it is, so that a line whose tooltip offers the whole title shows its dots.
    const RECT clip{textLeft, Rect.top, std::max(textLeft, end.TextRight(Rect.right)), Rect.bottom};
    canvas.TextOutEllipsis(textLeft, textTop, clip, text);
    if (end.Kind == TLineEnd::None)
        return;
    if (end.Kind == TLineEnd::Shield) {
        const int size = end.Cell.Box.Right - end.Cell.Box.Left;
        ::DrawIconEx(canvas.Handle(), end.Cell.Box.Left, end.Cell.Box.Top, ShieldAt(size), size, size, 0,
                     nullptr, DI_NORMAL);
        return;
    }
    // In the line's own text colour, which the list chose for the selection and the system's contrast.
    TUniqueBrush ink(::CreateSolidBrush(canvas.FontColor));
    for (const TLineRect& part : end.Mark.Parts) {
        const RECT r{part.Left, part.Top, part.Right, part.Bottom};
        ::FillRect(canvas.Handle(), &r, ink.get());
    }
}
