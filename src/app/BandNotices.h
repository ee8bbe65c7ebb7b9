// The platform's notices that a window may have left the topmost band, filtered before any keeper hears of
// them. Windows delivers them for other threads' windows; Wine stays silent, and the keepers' check alone
// notices a departure there.
#pragma once
#include "Handles.h"
#include <windows.h>
#include <vector>

namespace BandNotices {
// Hooks the notices out of context on this thread, for as long as the hooks live. The program's own windows
// are left to the keepers' timer.
std::vector<TUniqueWinEventHook> Hook();
// The hooks' callback. A notice that cannot concern a pinned window (a control's, a child window's, one of a
// window outside every pinned owner tree) ends here; any other is handed to the keepers of this thread that
// keep pins. Public so that a test can give it the notices Wine never delivers.
void CALLBACK Notice(HWINEVENTHOOK Hook, DWORD Event, HWND Wnd, LONG IdObject, LONG IdChild,
                     DWORD IdEventThread, DWORD Time);
} // namespace BandNotices
