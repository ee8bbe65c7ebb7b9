// The platform's notices that a window may have left the topmost band, filtered before any keeper hears of
// them. Windows delivers them for other threads' windows; Wine stays silent, and the keepers' check alone
// notices a departure there.
#pragma once
#include "Handles.h"
#include "WndProc.h"
#include <windows.h>
#include <vector>

namespace BandNotices {
// What the notices are handed to: an object whose window is of ListenerClass, on the thread that hooked them.
class TListener : public TWindowTarget {
  public:
    // A notice that a pinned window may have left the band.
    virtual void NoticeCame() = 0;
};
constexpr wchar_t ListenerClass[] = L"KestrowPinKeeper";

// Hooks the notices out of context on this thread, for as long as the hooks live. The program's own windows
// are left to the keepers' timer.
std::vector<TUniqueWinEventHook> Hook();
// The hooks' callback. A notice that cannot concern a pinned window (a control's, a child window's, one of a
// window outside every pinned owner tree) ends here; any other is handed to the thread's listeners. Public so
// that a test can give it the notices Wine never delivers.
void CALLBACK Notice(HWINEVENTHOOK Hook, DWORD Event, HWND Wnd, LONG IdObject, LONG IdChild,
                     DWORD IdEventThread, DWORD Time);
} // namespace BandNotices
