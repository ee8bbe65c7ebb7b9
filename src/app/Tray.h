// The program's life in the notification area: the main window and the tray icon take turns on screen, and
// the icon's menu shows the pins as they are when it opens.
#pragma once
#include "ExtCtrls.h"
#include "Forms.h"
#include "Menus.h"
#include "PinKeeper.h"
#include "WindowHandle.h"

class TTray {
  public:
    struct TParts {
        TForm& MainWindow;
        TTrayIcon& Icon;
        // The submenu of the windows of the last refresh, each item tagged with its window's handle.
        TMenuItem& WindowsItem;
        TMenuItem& UnpinAllItem;
        TPinKeeper& Pins;
    };
    explicit TTray(const TParts& Parts) : FParts(Parts) {}
    TTray(const TTray&) = delete;
    TTray& operator=(const TTray&) = delete;

    // Minimised, the main window leaves the taskbar and the tray icon shows in its place: the main window
    // carries the taskbar button, so hiding it leaves the tray icon as the program's only presence.
    // The icon goes in first: a shell that does not take it (busy just after sign-in) leaves the main window
    // minimised on the taskbar, so that something of the program stays on screen, until it takes the icon.
    void MainWindowResized() {
        if (FParts.MainWindow.WindowState() != wsMinimized)
            return;
        FParts.Icon.SetVisible(true);
        if (FParts.Icon.Taken())
            FParts.MainWindow.Hide();
    }
    // The shell took the icon it refused: the main window, still minimised, leaves the taskbar for it.
    void IconTaken() {
        if (FParts.MainWindow.Visible() && FParts.MainWindow.WindowState() == wsMinimized)
            FParts.MainWindow.Hide();
    }
    // The main window back on screen, in front, and the tray icon gone. Showing runs the show handler, which
    // refreshes the list and the tray submenu while the window is still hidden.
    void RestoreMainWindow() {
        FParts.MainWindow.Show();
        FParts.MainWindow.Restore();
        FParts.MainWindow.BringToFront();
        FParts.Icon.SetVisible(false);
    }
    // The icon's menu is about to open: each window's item is checked while the window is pinned.
    void MenuOpening();

  private:
    TParts FParts;
};
