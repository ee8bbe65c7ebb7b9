// The window catalogue's enumeration and reads.
#include "WindowCatalogue.h"
#include "Waits.h"
#include "OtherWindows.h"
#include <algorithm>
#include <exception>

namespace {
struct TWindowCollection {
    std::vector<TWindowHandle> Windows;
    // An exception must not unwind through EnumWindows: the callback parks it here and stops the enumeration.
    std::exception_ptr Failure;
};

BOOL CALLBACK EnumWindowsProc(HWND Window, LPARAM Context) {
    auto* collection = reinterpret_cast<TWindowCollection*>(Context);
    try {
        collection->Windows.push_back(HandleFromWnd(Window));
        return TRUE;
    } catch (...) {
        collection->Failure = std::current_exception();
        return FALSE;
    }
}
} // namespace

std::vector<TWindowHandle> TopLevelWindows() {
    TWindowCollection collection;
    ::EnumWindows(EnumWindowsProc, reinterpret_cast<LPARAM>(&collection));
    if (collection.Failure)
        std::rethrow_exception(collection.Failure);
    return std::move(collection.Windows);
}

bool IsListable(TWindowHandle Window, const OtherWindows::TShellWindows& Shell) {
    const HWND wnd = WndFromHandle(Window);
    // The refresh finds the shell's windows afresh as it starts, so the set alone is asked: a window of the
    // shell made since is left to the toggle's own look at its class.
    return !Shell.Found(Window) && !::GetParent(wnd) && ::IsWindowVisible(wnd);
}

std::wstring WindowTitle(TWindowHandle Window) {
    wchar_t title[256];
    const int length = ::GetWindowTextW(WndFromHandle(Window), title, 255);
    return length > 0 ? std::wstring(title, size_t(length)) : std::wstring();
}

unsigned TIconWaitBudget::Allowance() const {
    return unsigned(std::clamp<int64_t>(FRemainingUs / 1000, 0, IconWaitPerWindowMs));
}

HICON GetWindowIcon(TWindowHandle Window, TIconWaitBudget* Budget) {
    const HWND wnd = WndFromHandle(Window);
    // GCLP_HICON is GCL_HICON (-14) under its 64-bit name: the same slot, read without cutting the handle.
    if (auto classIcon = reinterpret_cast<HICON>(::GetClassLongPtrW(wnd, GCLP_HICON)))
        return classIcon;
    // A window of this thread answers inside the call: there is nothing to wait for and nothing to charge.
    if (OtherWindows::OnThisThread(Window))
        return reinterpret_cast<HICON>(::SendMessageW(wnd, WM_GETICON, ICON_BIG, 0));
    // Any other window may be busy or hung. SMTO_ABORTIFHUNG returns at once for a window the system already
    // knows to be hung; the allowance bounds the rest, and once the refresh's time is spent nobody is asked.
    const unsigned timeout = Budget ? Budget->Allowance() : IconWaitPerWindowMs;
    if (timeout == 0)
        return nullptr;
    DWORD_PTR icon = 0;
    const int64_t start = NowMicroseconds();
    // Messages other threads send to this one run handlers of ours during the wait (no SMTO_BLOCK, so that
    // two programs asking each other cannot deadlock): the caller holds nothing across it.
    LRESULT answered = ::SendMessageTimeoutW(wnd, WM_GETICON, ICON_BIG, 0, SMTO_ABORTIFHUNG, timeout, &icon);
    // Handlers of ours that ran during the wait (a menu held open, the help box) took time that is not this
    // window's: it is charged no more than it was allowed.
    if (Budget)
        Budget->Spend(std::min<int64_t>(NowMicroseconds() - start, int64_t(timeout) * 1000));
    return answered ? reinterpret_cast<HICON>(icon) : nullptr;
}
