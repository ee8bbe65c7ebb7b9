// The tray icon's menu as it opens.
#include "Tray.h"

void TTray::MenuOpening() {
    // The registry as it is when the menu opens: pins may have come or gone since the refresh.
    // A copy that ended meanwhile left pins its items check: taken up, so that a check is what a click ends.
    for (int i = 0; i < FParts.WindowsItem.Count(); ++i) {
        const TWindowHandle window = HandleFromTag(FParts.WindowsItem.Items(i)->Tag);
        FParts.Pins.LookAt(window);
        FParts.WindowsItem.Items(i)->Checked = FParts.Pins.IsPinned(window);
    }
    FParts.UnpinAllItem.Enabled = FParts.Pins.CanUnpinAll();
}
