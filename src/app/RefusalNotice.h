// What the user is told when a window does not take its pin: the warning sound, and the same words where the
// user is looking.
#pragma once
#include "BalloonHint.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "PinKeeper.h"
#include "StdCtrls.h"

class TRefusalNotice {
  public:
    // The balloon is owned by the main window, so it is made once that window exists.
    TRefusalNotice(TForm& MainWindow, TButton& PinButton, TTrayIcon& TrayIcon)
        : FMainWindow(MainWindow), FPinButton(PinButton), FTrayIcon(TrayIcon), FBalloon(MainWindow.Handle()) {
    }
    TRefusalNotice(const TRefusalNotice&) = delete;
    TRefusalNotice& operator=(const TRefusalNotice&) = delete;

    // The warning sound, and the words: a balloon on the pin button while the main window is shown, a
    // notification from the tray icon while only that shows.
    void Say(TRefusal Refusal);
    // The words for the refusal, as the balloon, the notification and the sign at the window say them.
    static const wchar_t* Words(TRefusal Refusal);
    const TBalloonHint& Balloon() const { return FBalloon; }

  private:
    TForm& FMainWindow;
    TButton& FPinButton;
    TTrayIcon& FTrayIcon;
    TBalloonHint FBalloon;
};
