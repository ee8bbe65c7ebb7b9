// The refresh of the window list and the tray submenu, and the painting of the list's lines.
#include "FormApp.h"
#include "ListGeometry.h"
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

// What one refresh may still spend waiting for icons. EnumWindowsProc has no context to carry it, so the
// refresh makes it current for its duration; outside a refresh each window gets only its own allowance.
class TIconWaitBudget {
  public:
    explicit TIconWaitBudget(unsigned Milliseconds)
        : FRemainingUs(int64_t(Milliseconds) * 1000), FPrevious(FCurrent) {
        FCurrent = this;
    }
    ~TIconWaitBudget() { FCurrent = FPrevious; }
    TIconWaitBudget(const TIconWaitBudget&) = delete;
    TIconWaitBudget& operator=(const TIconWaitBudget&) = delete;

    static TIconWaitBudget* Current() { return FCurrent; }
    // Whole milliseconds the next request may wait; 0 once the refresh has used up its time.
    unsigned Allowance() const {
        return unsigned(std::clamp<int64_t>(FRemainingUs / 1000, 0, IconWaitPerWindowMs));
    }
    void Spend(int64_t Microseconds) { FRemainingUs -= Microseconds; }

  private:
    int64_t FRemainingUs;
    TIconWaitBudget* FPrevious;
    static inline TIconWaitBudget* FCurrent = nullptr;
};

// Keeps a list from redrawing while the refresh refills it: a visible list otherwise updates its scroll bar
// on screen for every line added, which costs more than everything else the refresh does for the window.
class TRedrawSuspended {
  public:
    explicit TRedrawSuspended(HWND Wnd) : FWnd(Wnd) { ::SendMessageW(FWnd, WM_SETREDRAW, FALSE, 0); }
    ~TRedrawSuspended() {
        ::SendMessageW(FWnd, WM_SETREDRAW, TRUE, 0);
        ::InvalidateRect(FWnd, nullptr, TRUE);
    }
    TRedrawSuspended(const TRedrawSuspended&) = delete;
    TRedrawSuspended& operator=(const TRedrawSuspended&) = delete;

  private:
    HWND FWnd;
};

// The submenu pictures one refresh has made, by icon: windows that share an icon (a program's several
// windows, a class icon) get a copy of the first one's picture instead of drawing it again. Borrowed icons
// cannot change within one refresh, and the pictures are owned by items that outlive it.
class TPictureMemo {
  public:
    TPictureMemo() : FPrevious(FCurrent) { FCurrent = this; }
    ~TPictureMemo() { FCurrent = FPrevious; }
    TPictureMemo(const TPictureMemo&) = delete;
    TPictureMemo& operator=(const TPictureMemo&) = delete;
    static TPictureMemo* Current() { return FCurrent; }

    TBitmap* Find(HICON Icon) const {
        for (int i = 0; i < FCount; ++i)
            if (FEntries[i].Icon == Icon)
                return FEntries[i].Picture;
        return nullptr;
    }
    void Remember(HICON Icon, TBitmap* Picture) {
        FEntries[FNext] = {Icon, Picture};
        FNext = (FNext + 1) % Capacity;
        FCount = std::max(FCount, FNext == 0 ? Capacity : FNext);
    }

  private:
    // A few icons cover the windows of a desktop; more would only lengthen the search.
    static constexpr int Capacity = 16;
    struct TEntry {
        HICON Icon;
        TBitmap* Picture;
    };
    TEntry FEntries[Capacity]{};
    int FCount = 0;
    int FNext = 0;
    TPictureMemo* FPrevious;
    static inline TPictureMemo* FCurrent = nullptr;
};

// An exception must not unwind through EnumWindows: the callback parks it here and stops the enumeration, and
// the refresh raises it again once EnumWindows has returned.
std::exception_ptr EnumFailure;
} // namespace

void TAppForm::btnRefreshClick(TObject*) {
    TRedrawSuspended quiet(lbxProces->Handle());
    lbxProces->Clear();
    miWinProcs->Clear();
    TIconWaitBudget budget(IconWaitPerRefreshMs);
    TPictureMemo pictures;
    EnumFailure = nullptr;
    ::EnumWindows(EnumWindowsProc, 0);
    if (EnumFailure)
        std::rethrow_exception(std::exchange(EnumFailure, nullptr));
}

BOOL CALLBACK EnumWindowsProc(HWND Window, LPARAM) {
    try {
        // An owned pop-up (a dialog, say) has its owner as parent; owned overlapped windows report none.
        if (::GetParent(Window) || !::IsWindowVisible(Window))
            return TRUE;
        wchar_t title[256];
        if (::GetWindowTextW(Window, title, 255) <= 0)
            return TRUE;

        auto entry = std::make_unique<TListBoxItem>();
        entry->SetWindowHandle(HandleFromWnd(Window));
        entry->SetIconHandle(GetWindowIcon(Window));
        const TWindowHandle handle = entry->WindowHandle();
        const HICON iconHandle = entry->IconHandle();
        AppForm->lbxProces->AddObject(title, entry.release());

        auto item = std::make_unique<TMenuItem>(AppForm->miWinProcs);
        item->Caption = title;
        item->Tag = intptr_t(int32_t(handle));
        TPictureMemo* memo = TPictureMemo::Current();
        TBitmap& picture = item->Bitmap();
        bool drawnHere = false;
        if (TBitmap* drawn = memo ? memo->Find(iconHandle) : nullptr) {
            picture.Assign(drawn);
        } else {
            std::unique_ptr<TIcon> icon = IconFromHandle(iconHandle);
            picture.SetSize(icon->Width(), icon->Height());
            icon->Draw(picture.Canvas().Handle(), 0, 0);
            picture.MakeBottomLeftTransparent();
            // Menus must not show a bitmap that is selected into a DC.
            picture.Dormant();
            drawnHere = true;
        }
        item->OnClick = [](TObject* Sender) { AppForm->WinProcItemClick(Sender); };
        AppForm->miWinProcs->Add(item.release());
        // Only now: until the menu owns the item, its picture could still go with it.
        if (memo && drawnHere)
            memo->Remember(iconHandle, &picture);
        return TRUE;
    } catch (...) {
        EnumFailure = std::current_exception();
        return FALSE;
    }
}

HICON GetWindowIcon(HWND Window) {
    // GCLP_HICON is GCL_HICON (-14) under its 64-bit name: the same slot, read without cutting the handle.
    if (auto classIcon = reinterpret_cast<HICON>(::GetClassLongPtrW(Window, GCLP_HICON)))
        return classIcon;
    // A window of this thread answers inside the call: there is nothing to wait for and nothing to charge.
    if (::GetWindowThreadProcessId(Window, nullptr) == ::GetCurrentThreadId())
        return reinterpret_cast<HICON>(::SendMessageW(Window, WM_GETICON, ICON_BIG, 0));
    // Any other window may be busy or hung. SMTO_ABORTIFHUNG returns at once for a window the system already
    // knows to be hung; the allowance bounds the rest, and once the refresh's time is spent nobody is asked.
    TIconWaitBudget* budget = TIconWaitBudget::Current();
    const unsigned timeout = budget ? budget->Allowance() : IconWaitPerWindowMs;
    if (timeout == 0)
        return nullptr;
    DWORD_PTR icon = 0;
    const int64_t start = NowMicroseconds();
    LRESULT answered =
        ::SendMessageTimeoutW(Window, WM_GETICON, ICON_BIG, 0, SMTO_ABORTIFHUNG, timeout, &icon);
    if (budget)
        budget->Spend(NowMicroseconds() - start);
    return answered ? reinterpret_cast<HICON>(icon) : nullptr;
}

std::unique_ptr<TIcon> IconFromHandle(HICON Handle) {
    return std::make_unique<TIcon>(Handle);
}

void TAppForm::lbxProcesDrawItem(TWinControl*, int Index, RECT Rect, TOwnerDrawState) {
    auto* entry = CheckedCast<TListBoxItem>(lbxProces->Object(Index));
    TCanvas& canvas = lbxProces->Canvas();
    canvas.FillRect(Rect);
    const int textLeft = IconCellRight(Rect.top, Rect.bottom);
    {
        std::unique_ptr<TIcon> icon = IconFromHandle(entry ? entry->IconHandle() : nullptr);
        // Raising the height lays every line out again and repaints the list; what is drawn below is then
        // painted over at the new height.
        lbxProces->SetItemHeight(RaisedItemHeight(lbxProces->ItemHeight(), icon->Height()));
        icon->Draw(canvas.Handle(), Rect.left, Rect.top);
    }
    const String text = lbxProces->Text(Index);
    canvas.TextOut(textLeft, CenteredTextTop(Rect.top, Rect.bottom, canvas.TextHeight(text)), text);
}
