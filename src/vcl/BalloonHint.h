// A balloon that points at a control and says something short, as Windows tells of a problem with what the
// user just did; it goes by itself after a few seconds.
#pragma once
#include "Handles.h"
#include <windows.h>

class TBalloonHint {
  public:
    // The balloon's tool is the owner window; the balloon shows above every window.
    explicit TBalloonHint(HWND Owner) : FOwner(Owner) {}
    ~TBalloonHint();
    TBalloonHint(const TBalloonHint&) = delete;
    TBalloonHint& operator=(const TBalloonHint&) = delete;

    static constexpr UINT ShownForMs = 6000;

    // Shows the balloon under the middle of the control, with the system's warning icon; a balloon already
    // shown says the new text instead.
    void ShowWarning(HWND Control, const wchar_t* Title, const wchar_t* Text);
    void Hide();
    // The balloon's window, once it was first shown.
    HWND Handle() const { return FTip.get(); }
    bool Shown() const;

  private:
    HWND FOwner;
    TUniqueWindow FTip;
};
