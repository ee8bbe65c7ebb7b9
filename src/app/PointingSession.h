// Pointing at a window to toggle its pin: the picker's window takes the click, and the session says which
// window the click meant. This program's own windows, the desktop and the shell are never meant.
#pragma once
#include "WindowHandle.h"
#include "OtherWindows.h"
#include "WindowPicker.h"
#include <optional>

class TPointingSession {
  public:
    explicit TPointingSession(TWindowPicker& Picker) : FPicker(Picker) {}
    TPointingSession(const TPointingSession&) = delete;
    TPointingSession& operator=(const TPointingSession&) = delete;

    static constexpr UINT DefaultTimeoutMs = 10000;
    // The next left click anywhere raises the picker's OnPick with its point; Esc, a right click, another
    // program coming to the front or TimeoutMs without a click end pointing without a pick. False when
    // pointing could not start.
    bool Start(UINT TimeoutMs = DefaultTimeoutMs) { return FPicker.Start(L"PINCURSOR", TimeoutMs); }
    // The window a pick at a screen point means: the top-level window there; nothing for a window of this
    // program, for the desktop or the shell. The picker's window is gone by the time it reports the point, so
    // the window found is the one the user saw under the pointer.
    static std::optional<TWindowHandle> TargetAt(POINT Point, const OtherWindows::TShellWindows& Shell);

  private:
    TWindowPicker& FPicker;
};
