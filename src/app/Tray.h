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
    void MainWindowResized() {
        if (FParts.MainWindow.WindowState() != wsMinimized)
            return;
        FParts.MainWindow.Hide();
        FParts.Icon.SetVisible(true);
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
