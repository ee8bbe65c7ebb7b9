// See-through pins and the giving back of each window's own transparency.
#include "SeeThrough.h"
#include "DebugTrace.h"
#include <algorithm>

namespace {
HWND Wnd(TWindowHandle Window) {
    return WndFromHandle(Window);
}
bool IsLayered(HWND Wnd) {
    return (::GetWindowLongW(Wnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
}
// A change of another thread's window's style is sent to that thread and waited for without a bound, so a
// window that does not answer the probe is not asked. Handlers of ours may run during the probe.
bool Answers(HWND Wnd) {
    return WindowManager::OnThisThread(Wnd) || WindowManager::OtherThreadAnswers(Wnd);
}
} // namespace

TSeeThrough::~TSeeThrough() {
    RestoreAll();
}

TSeeThrough::TOriginal* TSeeThrough::Find(TWindowHandle Window) {
    const auto found = std::find_if(FOriginals.begin(), FOriginals.end(),
                                    [Window](const TOriginal& O) { return O.Window == Window; });
    return found == FOriginals.end() ? nullptr : &*found;
}

const TSeeThrough::TOriginal* TSeeThrough::Find(TWindowHandle Window) const {
    return const_cast<TSeeThrough*>(this)->Find(Window);
}

int TSeeThrough::Level(TWindowHandle Window) const {
    const TOriginal* original = Find(Window);
    return original ? original->Level : 100;
}

bool TSeeThrough::CanChange(TWindowHandle Window) const {
    if (Find(Window))
        return true;
    const HWND wnd = Wnd(Window);
    if (!::IsWindow(wnd))
        return false;
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    // A layered window without attributes paints its own per-pixel alpha (UpdateLayeredWindow): attributes
    // set on it would replace that picture, and it could never be given back.
    return !IsLayered(wnd) || ::GetLayeredWindowAttributes(wnd, &key, &alpha, &flags);
}

bool TSeeThrough::Set(TWindowHandle Window, int Percent) {
    if (Percent >= 100) {
        Restore(Window);
        return true;
    }
    const HWND wnd = Wnd(Window);
    if (!Find(Window)) {
        if (!CanChange(Window) || !Answers(wnd))
            return false;
        TOriginal original;
        original.Window = Window;
        original.Identity = WindowManager::WindowIdentity(Window);
        original.Layered = IsLayered(wnd);
        if (original.Layered)
            ::GetLayeredWindowAttributes(wnd, &original.Key, &original.Alpha, &original.Flags);
        // Kept before the window is asked anything, so that whatever runs during the wait finds it to give
        // back.
        FOriginals.push_back(original);
    }
    // Read afresh: the record may have moved or gone during a wait, this call's probe or an earlier call's.
    const TOriginal* found = Find(Window);
    if (!found)
        return false;
    const TOriginal kept = *found;
    const BYTE alpha = BYTE(::MulDiv(255, Percent, 100));
    // A colour key the window uses stays; only the alpha is ours.
    const DWORD flags = (kept.Layered ? kept.Flags & LWA_COLORKEY : 0) | LWA_ALPHA;
    if (!kept.Layered && !IsLayered(wnd))
        ::SetWindowLongW(wnd, GWL_EXSTYLE, ::GetWindowLongW(wnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    if (!::SetLayeredWindowAttributes(wnd, kept.Key, alpha, flags)) {
        DebugTrace(L"A window refused its transparency");
        Restore(Window);
        return false;
    }
    if (TOriginal* original = Find(Window))
        original->Level = Percent;
    return true;
}

void TSeeThrough::Restore(TWindowHandle Window) {
    const TOriginal* found = Find(Window);
    if (!found)
        return;
    // Out of the list before the window is asked: the request may let a handler of ours in, which must not
    // give the same window back twice.
    const TOriginal original = *found;
    std::erase_if(FOriginals, [Window](const TOriginal& O) { return O.Window == Window; });
    if (WindowManager::WindowIdentity(Window) == original.Identity)
        GiveBack(original);
}

void TSeeThrough::RestoreAll() {
    while (!FOriginals.empty())
        Restore(FOriginals.back().Window);
}

void TSeeThrough::GiveBack(const TOriginal& Original) {
    const HWND wnd = Wnd(Original.Window);
    if (Original.Layered) {
        ::SetLayeredWindowAttributes(wnd, Original.Key, Original.Alpha, Original.Flags);
        return;
    }
    if (Answers(wnd)) {
        ::SetWindowLongW(wnd, GWL_EXSTYLE, ::GetWindowLongW(wnd, GWL_EXSTYLE) & ~WS_EX_LAYERED);
        return;
    }
    // Its look at least comes back at once, without asking it: opaque, as it was; only the style bit stays.
    DebugTrace(L"A window that does not answer keeps its layered style, made opaque", 0);
    ::SetLayeredWindowAttributes(wnd, 0, 255, LWA_ALPHA);
}
