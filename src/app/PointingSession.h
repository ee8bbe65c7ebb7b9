// Pointing at a window to toggle its pin: the picker's window takes the click, and the session decides which
// window the click meant. This program's own windows and the shell are never meant.
#pragma once
#include "WindowHandle.h"
#include "WindowPicker.h"
#include <functional>
#include <optional>

class TPointingSession {
  public:
    explicit TPointingSession(TWindowPicker& Picker);
    ~TPointingSession();
    TPointingSession(const TPointingSession&) = delete;
    TPointingSession& operator=(const TPointingSession&) = delete;

    static constexpr UINT DefaultTimeoutMs = 10000;
    // The next left click anywhere picks the window clicked; Esc, a right click, another program coming to
    // the front or TimeoutMs without a click end pointing without a pick.
    void Start(UINT TimeoutMs = DefaultTimeoutMs);

    // A window was picked.
    std::function<void(TWindowHandle Window)> OnPick;

  private:
    // The window a click at a screen point means: the top-level window there; nothing for a window of this
    // program, for the shell or where no window is.
    static std::optional<TWindowHandle> TargetAt(POINT Point);

    TWindowPicker& FPicker;
};
