// The program's life in the notification area (main window and tray icon take turns on screen) and the
// icon's menu.
#include "Tray.h"

void TTray::MainWindowResized() {
    if (F.MainWindow.WindowState() != wsMinimized)
        return;
    // The main window carries the taskbar button, so hiding it leaves the tray icon as the program's only
    // presence.
    F.MainWindow.Hide();
    F.Icon.SetVisible(true);
}

void TTray::RestoreMainWindow() {
    // Showing runs the show handler, which refreshes the list and the tray submenu while the window is still
    // hidden.
    F.MainWindow.Show();
    F.MainWindow.Restore();
    F.MainWindow.BringToFront();
    F.Icon.SetVisible(false);
}

void TTray::MenuOpening() {
    // The registry as it is when the menu opens: pins may have come or gone since the refresh.
    for (int i = 0; i < F.WindowsItem.Count(); ++i) {
        TMenuItem* item = F.WindowsItem.Items(i);
        item->Checked = IsPinned(HandleFromTag(item->Tag));
    }
    F.UnpinAllItem.Enabled = AnyPinned();
}
