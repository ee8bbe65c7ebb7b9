// The filter of the band notices, and their way to the keepers.
#include "BandNotices.h"
#include "DebugTrace.h"
#include "OtherWindows.h"
#include "WndProc.h"

namespace {
// Whether a notice may concern a pinned window, told from the notice and the windows' marks alone. The
// notices come from every window of the desktop, and the ones that pass cost a walk through the thread's
// windows and a check: a control's notices, a child window's and those of windows outside every pinned
// window's owner tree stop here. A z-order change names the container whose children moved: for top-level
// windows that is the desktop window, which says nothing of which one moved, so it always passes. A window of
// another copy's pin passes too; its check finds nothing to do.
bool MayConcernPin(DWORD Event, HWND Wnd, LONG IdObject, LONG IdChild) {
    // It runs before any keeper is found, for every notice of the desktop, so it asks the window manager
    // itself: what a keeper's calls would answer is the same for every keeper.
    if (!Wnd || IdChild != CHILDID_SELF)
        return false;
    const HWND desktop = ::GetDesktopWindow();
    if (Event == EVENT_OBJECT_REORDER && Wnd == desktop)
        return IdObject == OBJID_CLIENT || IdObject == OBJID_WINDOW;
    if (IdObject != OBJID_WINDOW || !OtherWindows::IsTopLevel(HandleFromWnd(Wnd)))
        return false;
    return OtherWindows::OwnerChainCarriesBandMark(HandleFromWnd(Wnd));
}

// Where Windows tells that a window may have left the topmost band: the z-order changed, another window came
// to the front, a window came back from the taskbar.
constexpr DWORD BandEvents[] = {EVENT_OBJECT_REORDER, EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_MINIMIZEEND};
} // namespace

namespace BandNotices {
std::vector<TUniqueWinEventHook> Hook() {
    std::vector<TUniqueWinEventHook> hooks;
    for (const DWORD event : BandEvents) {
        if (HWINEVENTHOOK hook = ::SetWinEventHook(event, event, nullptr, Notice, 0, 0,
                                                   WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS))
            hooks.emplace_back(hook);
        else
            DebugTrace(L"a notice of band changes could not be hooked: the check alone notices them");
    }
    return hooks;
}

// Out-of-context notices arrive on the thread that asked for them, inside its message loop, from every
// process. Only posted messages are looked at on the way, so no handler of ours runs here.
void CALLBACK Notice(HWINEVENTHOOK, DWORD Event, HWND Wnd, LONG IdObject, LONG IdChild, DWORD, DWORD) {
    if (!MayConcernPin(Event, Wnd, IdObject, IdChild))
        return;
    for (HWND wnd = nullptr; (wnd = NextThreadWindow(ListenerClass, wnd));)
        // The class is the listeners' alone, so the window's target is a listener.
        if (auto* listener = static_cast<TListener*>(WindowTargetOf(wnd)))
            listener->NoticeCame();
}
} // namespace BandNotices
