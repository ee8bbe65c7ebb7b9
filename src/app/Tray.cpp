// The program's life in the notification area (main window and tray icon take turns on screen) and the
// icon's menu.
#include "Tray.h"

void TTray::MenuOpening() {
    // The registry as it is when the menu opens: pins may have come or gone since the refresh.
    for (int i = 0; i < F.WindowsItem.Count(); ++i) {
        TMenuItem* item = F.WindowsItem.Items(i);
        item->Checked = F.Pins.IsPinned(HandleFromTag(item->Tag));
    }
    F.UnpinAllItem.Enabled = F.Pins.List().Count() > 0;
}
