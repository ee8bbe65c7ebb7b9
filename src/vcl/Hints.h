// The tooltip that shows a control's hint while the pointer rests on it.
#pragma once
#include "Handles.h"
#include "SysUtils.h"

// A tooltip window for one control, made when the control first gets a hint and destroyed with this object.
// It is told of the mouse by the message loop (Relay) rather than by subclassing the control, so the control
// keeps its own window procedure and every handler of ours still runs behind the one trampoline.
class TToolTip {
  public:
    // A tooltip without a window when the system cannot make one: it shows nothing.
    explicit TToolTip(HWND Tool);
    TToolTip(const TToolTip&) = delete;
    TToolTip& operator=(const TToolTip&) = delete;

    HWND Handle() const { return FHandle.get(); }
    const String& Text() const { return FText; }
    // A new text takes the tip off the screen: the next rest shows the new text, never the old one under a
    // pointer that moved on.
    void SetText(const String& Text);
    // The mouse messages for the control, from which the tip learns when the pointer rests.
    void Relay(const MSG& Message);
    // True while SetText takes the old text down: the tip hides then, but only to show the new text.
    bool Updating() const { return FUpdating; }

  private:
    TUniqueWindow FHandle;
    HWND FTool;
    String FText;
    bool FUpdating = false;
};
