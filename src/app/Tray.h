// The program's life in the notification area: the main window and the tray icon take turns on screen, and
// the icon's menu shows the pins as they are when it opens.
#pragma once
#include "ExtCtrls.h"
#include "Forms.h"
#include "Menus.h"
#include "WindowHandle.h"
#include <functional>

class TTray {
  public:
    struct TParts {
        TForm& MainWindow;
        TTrayIcon& Icon;
        // The submenu of the windows of the last refresh, each item tagged with its window's handle.
        TMenuItem& WindowsItem;
        TMenuItem& UnpinAllItem;
    };
    explicit TTray(TParts Parts) : F(Parts) {}
    TTray(const TTray&) = delete;
    TTray& operator=(const TTray&) = delete;

    // Minimised, the main window leaves the taskbar and the tray icon shows in its place.
    void MainWindowResized();
    // The main window back on screen, in front, and the tray icon gone.
    void RestoreMainWindow();
    // The icon's menu is about to open: each window's item is checked while the window is pinned.
    void MenuOpening();

    std::function<bool(TWindowHandle Window)> IsPinned;
    std::function<bool()> AnyPinned;

  private:
    TParts F;
};
