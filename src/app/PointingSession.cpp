// Pointing at a window to toggle its pin: which window a click means.
#include "PointingSession.h"
#include "WindowManager.h"

TPointingSession::TPointingSession(TWindowPicker& Picker) : FPicker(Picker) {
    FPicker.OnPick = [this](TObject*, POINT Point) {
        // The picker's window is gone by now, so the window found is the one the user saw under the pointer.
        if (const std::optional<TWindowHandle> window = TargetAt(Point); window && OnPick)
            OnPick(*window);
    };
}

TPointingSession::~TPointingSession() {
    // The picker is the form's component and outlives the session.
    FPicker.OnPick = nullptr;
}

void TPointingSession::Start(UINT TimeoutMs) {
    FPicker.Start(L"PINCURSOR", TimeoutMs);
}

std::optional<TWindowHandle> TPointingSession::TargetAt(POINT Point) {
    const TWindowHandle window = WindowManager::TopLevelWindowAt(Point);
    // Where no window of a program lies, the system names its desktop window.
    if (!window || window == HandleFromWnd(::GetDesktopWindow()) || WindowManager::IsShell(window))
        return std::nullopt;
    // A closed window has no process, and a window of this program is the program's business, not a pin.
    const DWORD processId = WindowManager::WindowIdentity(window).ProcessId;
    if (processId == 0 || processId == ::GetCurrentProcessId())
        return std::nullopt;
    return window;
}
