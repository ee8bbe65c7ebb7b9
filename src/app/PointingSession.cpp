// Pointing at a window to toggle its pin: which window a click means.
#include "PointingSession.h"
#include "OtherWindows.h"

std::optional<TWindowHandle> TPointingSession::TargetAt(POINT Point,
                                                        const OtherWindows::TShellWindows& Shell) {
    const TWindowHandle window = OtherWindows::TopLevelWindowAt(Point);
    // Where no window of a program lies, the system names its desktop window. A shell window made since the
    // set was found is told by the toggle's own look at its class.
    if (!window || window == HandleFromWnd(::GetDesktopWindow()) || Shell.Found(window))
        return std::nullopt;
    // A closed window has no process, and a window of this program is the program's business, not a pin.
    const DWORD processId = OtherWindows::WindowIdentity(window).ProcessId;
    if (processId == 0 || processId == ::GetCurrentProcessId())
        return std::nullopt;
    return window;
}
