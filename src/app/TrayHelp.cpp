// Life in the notification area (main window and tray icon take turns on screen), exit, and the help box.
#include "FormApp.h"
#include "HelpText.h"

void TAppForm::FormResize(TObject*) {
    // Without its tray icon (the form is being destroyed) the window has nowhere to go.
    if (WindowState() != wsMinimized || !trayIcon)
        return;
    // The main window carries the taskbar button, so hiding it leaves the tray icon as the program's only
    // presence.
    Hide();
    trayIcon->SetVisible(true);
}

void TAppForm::miShowWinClick(TObject*) {
    RestoreFromTray();
}

void TAppForm::RestoreFromTray() {
    // Showing runs the show handler, which refreshes the list and the tray submenu while the window is still
    // hidden.
    Show();
    Restore();
    BringToFront();
    trayIcon->SetVisible(false);
}

void TAppForm::trayIconDblClick(TObject*) {
    RestoreFromTray();
}

void TAppForm::miExitClick(TObject*) {
    Close();
}

void TAppForm::btnHelpClick(TObject*) {
    ShowHelp();
}

void TAppForm::ShowHelp() {
    // No owner: the box must not disable the main window, and it stands alone while the window is in the
    // tray. Its loop runs any handler of ours until it is dismissed; nothing is held across it.
    ::MessageBoxW(nullptr, ExpandLineBreaks(HelpText).c_str(), HelpTitle, MB_ICONINFORMATION);
}
