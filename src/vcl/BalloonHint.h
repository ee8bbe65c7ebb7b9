// A balloon that points at a control and says something short, as Windows tells of a problem with what the
// user just did; it goes by itself after a few seconds.
#pragma once
#include "Handles.h"
#include <windows.h>

class TBalloonHint {
  public:
    static constexpr UINT DefaultShownForMs = 6000;

    // The balloon's tool is the owner window; the balloon shows above every window, for ShownForMs after
    // each warning. The object must not outlive the owner's window, which owns the balloon's.
    explicit TBalloonHint(HWND Owner, UINT ShownForMs = DefaultShownForMs)
        : FOwner(Owner), FShownForMs(ShownForMs) {}
    ~TBalloonHint();
    TBalloonHint(const TBalloonHint&) = delete;
    TBalloonHint& operator=(const TBalloonHint&) = delete;

    // Shows the balloon under the middle of the control, with the system's warning icon; a balloon already
    // shown says the new text instead.
    void ShowWarning(HWND Control, const wchar_t* Title, const wchar_t* Text);
    void Hide();
    // The balloon's window, once it was first shown.
    HWND Handle() const { return FTip.get(); }
    bool Shown() const;

  private:
    HWND FOwner;
    UINT FShownForMs;
    TUniqueWindow FTip;
};
