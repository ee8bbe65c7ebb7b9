// The refresh of the window list and the tray submenu, and the painting of the list's lines.
#include "FormApp.h"
#include "ListGeometry.h"
#include "ScopeExit.h"
#include "myctrls.h"
#include <algorithm>
#include <exception>
#include <utility>

namespace {
// Microseconds of the performance counter. std::chrono's steady clock reaches the same counter only through
// winpthread's clock functions, which the executable otherwise has no use for.
int64_t NowMicroseconds() {
    LARGE_INTEGER counter, frequency;
    ::QueryPerformanceCounter(&counter);
    ::QueryPerformanceFrequency(&frequency);
    const int64_t f = frequency.QuadPart, c = counter.QuadPart;
    // In two steps so that days of uptime cannot overflow the product.
    return c / f * 1000000 + c % f * 1000000 / f;
}

// How often a long refresh lets messages that other threads send to the program run.
constexpr int64_t LetSentMessagesInUs = 20000;

} // namespace

unsigned TIconWaitBudget::Allowance() const {
    return unsigned(std::clamp<int64_t>(FRemainingUs / 1000, 0, IconWaitPerWindowMs));
}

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

void TAppForm::btnRefreshClick(TObject*) {
    FRefreshPending = true;
    RunPendingRefresh();
}

void TAppForm::RunPendingRefresh() {
    // A refresh asked for while one runs, or while a menu shows the submenu's items, would pull lines and
    // items from under them. It is remembered instead and runs from the message queue once they are done
    // (PostPendingRefresh); any number of such requests make one refresh.
    if (!FRefreshPending || FRefresh || pmeuTray->Tracking() || pmeuItems->Tracking())
        return;
    FRefreshPending = false;
    RefreshWindowList();
}

void TAppForm::PostPendingRefresh() {
    if (FRefreshPending)
        ::PostMessageW(Handle(), CM_PENDINGREFRESH, 0, 0);
}

void TAppForm::RefreshWindowList() {
    FRefresh = std::make_unique<TRefreshState>();
    // A request that came during this refresh is posted, not run here: requests that keep coming during each
    // refresh still leave the queue its turn.
    TScopeExit done([this] {
        FRefresh.reset();
        PostPendingRefresh();
    });
    lbxProces->BeginUpdate();
    TScopeExit update([this] { lbxProces->EndUpdate(); });
    lbxProces->Clear();
    miWinProcs->Clear();
    ::EnumWindows(EnumWindowsProc, 0);
    if (FRefresh->Failure)
        std::rethrow_exception(FRefresh->Failure);
    // Every call below that asks a window may let messages that other threads send run handlers of ours,
    // which may toggle, close a line, open a menu or ask for another refresh (deferred); so each window is
    // taken by value and the list, the submenu and the memo are reached afresh after every wait.
    int64_t lastLetIn = NowMicroseconds();
    for (size_t i = 0; i < FRefresh->Windows.size(); ++i) {
        // Thousands of windows whose titles and icons come without asking them would otherwise keep messages
        // sent to the program waiting for the whole refresh. Handlers of ours may run here, as in any wait.
        if (const int64_t now = NowMicroseconds(); now - lastLetIn >= LetSentMessagesInUs) {
            MSG ignored;
            ::PeekMessageW(&ignored, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            lastLetIn = now;
        }
        const HWND window = FRefresh->Windows[i];
        wchar_t title[256];
        // Waits for a window of this process on another thread, which answers WM_GETTEXT itself.
        if (::GetWindowTextW(window, title, 255) <= 0)
            continue;
        // Waits, bounded, for a window of another thread.
        const HICON icon = GetWindowIcon(window, &FRefresh->IconWait);
        AddWindow(window, title, icon);
    }
    RaiseLinesAboutToBePainted();
}

void TAppForm::RaiseLinesAboutToBePainted() {
    // A list in sight, or in a form being shown, is painted right after a refresh, and the lines it paints
    // raise the line height. Raised from inside the paint, the height lays every line out again and the list
    // is painted twice, the scroll bar included (which alone costs milliseconds under Wine); raised here,
    // inside the refresh's update, it costs neither. So the lines the coming paint will draw, from the top
    // (the refresh emptied the list), raise it now as their painting would; the drawing still raises it for
    // any line it meets later.
    const bool painted = ::IsWindowVisible(lbxProces->Handle()) || FShowing;
    if (!painted || ::IsIconic(Handle()))
        return;
    RECT client{};
    ::GetClientRect(lbxProces->Handle(), &client);
    int height = lbxProces->ItemHeight();
    const int count = lbxProces->Count();
    for (int i = 0, top = 0; i < count && top < client.bottom; ++i, top += height)
        height = RaisedItemHeight(height, LineIcon(i)->Height());
    lbxProces->SetItemHeight(height);
}

void TAppForm::AddWindow(HWND Window, const wchar_t* Title, HICON Icon) {
    auto entry = std::make_unique<TListBoxItem>();
    entry->SetWindowHandle(HandleFromWnd(Window));
    entry->SetIconHandle(Icon);
    const TWindowHandle handle = entry->WindowHandle();
    lbxProces->AddObject(Title, std::move(entry));

    auto item = std::make_unique<TMenuItem>();
    item->Caption = Title;
    item->Tag = TagFromHandle(handle);
    TBitmap& picture = item->Bitmap();
    TPictureMemo& memo = FRefresh->Pictures;
    if (TMenuItem* drawn = DrawnBefore(memo.Find(Icon))) {
        picture.Assign(&drawn->Bitmap());
    } else {
        std::unique_ptr<TIcon> image = IconFromHandle(Icon);
        picture.SetSize(image->Width(), image->Height());
        image->Draw(picture.Canvas().Handle(), 0, 0);
        picture.MakeBottomLeftTransparent();
        // Menus must not show a bitmap that is selected into a DC.
        picture.Dormant();
        memo.Remember({Icon, miWinProcs->Count(), item->Tag});
    }
    item->OnClick = [this](TObject* Sender) { WinProcItemClick(Sender); };
    miWinProcs->Add(std::move(item));
}

TMenuItem* TAppForm::DrawnBefore(const TPictureMemo::TEntry* Entry) const {
    if (!Entry || Entry->Index >= miWinProcs->Count())
        return nullptr;
    TMenuItem* item = miWinProcs->Items(Entry->Index);
    return item->Tag == Entry->Tag && item->HasBitmap() ? item : nullptr;
}

bool TAppForm::CollectWindow(HWND Window) noexcept {
    // Only a refresh enumerates; a call outside one has nothing to fill.
    if (!FRefresh)
        return true;
    try {
        // Cloaked windows (another virtual desktop's, say) are as far out of sight as hidden ones.
        if (FCloakedQuery && FCloakedQuery(Window))
            return true;
        FRefresh->Windows.push_back(Window);
        return true;
    } catch (...) {
        // An exception must not unwind through EnumWindows: it is raised again once EnumWindows has returned.
        FRefresh->Failure = std::current_exception();
        return false;
    }
}

BOOL CALLBACK EnumWindowsProc(HWND Window, LPARAM) {
    // Neither check waits on the window, so no handler of ours can run during the enumeration.
    // An owned pop-up (a dialog, say) has its owner as parent; owned overlapped windows report none.
    if (::GetParent(Window) || !::IsWindowVisible(Window))
        return TRUE;
    return AppForm->CollectWindow(Window) ? TRUE : FALSE;
}

HICON GetWindowIcon(HWND Window, TIconWaitBudget* Budget) {
    // GCLP_HICON is GCL_HICON (-14) under its 64-bit name: the same slot, read without cutting the handle.
    if (auto classIcon = reinterpret_cast<HICON>(::GetClassLongPtrW(Window, GCLP_HICON)))
        return classIcon;
    // A window of this thread answers inside the call: there is nothing to wait for and nothing to charge.
    if (wm::OnThisThread(Window))
        return reinterpret_cast<HICON>(::SendMessageW(Window, WM_GETICON, ICON_BIG, 0));
    // Any other window may be busy or hung. SMTO_ABORTIFHUNG returns at once for a window the system already
    // knows to be hung; the allowance bounds the rest, and once the refresh's time is spent nobody is asked.
    const unsigned timeout = Budget ? Budget->Allowance() : IconWaitPerWindowMs;
    if (timeout == 0)
        return nullptr;
    DWORD_PTR icon = 0;
    const int64_t start = NowMicroseconds();
    // Messages other threads send to this one run handlers of ours during the wait (no SMTO_BLOCK, so that
    // two programs asking each other cannot deadlock): the caller holds nothing across it.
    LRESULT answered =
        ::SendMessageTimeoutW(Window, WM_GETICON, ICON_BIG, 0, SMTO_ABORTIFHUNG, timeout, &icon);
    if (Budget)
        Budget->Spend(NowMicroseconds() - start);
    return answered ? reinterpret_cast<HICON>(icon) : nullptr;
}

std::unique_ptr<TIcon> IconFromHandle(HICON Handle) {
    return std::make_unique<TIcon>(Handle);
}

std::unique_ptr<TIcon> TAppForm::LineIcon(int Index) const {
    auto* entry = CheckedCast<TListBoxItem>(lbxProces->Object(Index));
    return IconFromHandle(entry ? entry->IconHandle() : nullptr);
}

int TAppForm::LineOf(TWindowHandle Window) const {
    for (int i = 0; i < lbxProces->Count(); ++i)
        if (auto* entry = CheckedCast<TListBoxItem>(lbxProces->Object(i));
            entry && entry->WindowHandle() == Window)
            return i;
    return -1;
}

void TAppForm::lbxProcesDrawItem(TWinControl*, int Index, RECT Rect, TOwnerDrawState) {
    std::unique_ptr<TIcon> icon = LineIcon(Index);
    TCanvas& canvas = lbxProces->Canvas();
    canvas.FillRect(Rect);
    const int textLeft = IconCellRight(Rect.top, Rect.bottom);
    // Raising the height lays every line out again and repaints the list; what is drawn below is then painted
    // over at the new height.
    lbxProces->SetItemHeight(RaisedItemHeight(lbxProces->ItemHeight(), icon->Height()));
    icon->Draw(canvas.Handle(), Rect.left, Rect.top);
    const String text = lbxProces->Text(Index);
    const int textTop = CenteredTextTop(Rect.top, Rect.bottom, canvas.TextHeight(text));
    auto* entry = CheckedCast<TListBoxItem>(lbxProces->Object(Index));
    if (!entry || !IsTopmost(entry->WindowHandle())) {
        canvas.TextOut(textLeft, textTop, text);
        return;
    }
    const TPinMark mark = PinMarkOf(Rect.right, Rect.top, Rect.bottom, Scale(8), Scale(12), Scale(4));
    const RECT clip{textLeft, Rect.top, std::max(textLeft, mark.TextRight), Rect.bottom};
    canvas.TextOutClipped(textLeft, textTop, clip, text);
    // In the line's own text colour, which the list chose for the selection and the system's contrast.
    TUniqueBrush ink(::CreateSolidBrush(canvas.FontColor));
    for (const TLineRect& part : mark.Parts) {
        const RECT r{part.Left, part.Top, part.Right, part.Bottom};
        ::FillRect(canvas.Handle(), &r, ink.get());
    }
}
