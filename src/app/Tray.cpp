// The tray icon's menu as it opens.
#include "Tray.h"

void TTray::MenuOpening() {
    // The registry as it is when the menu opens: pins may have come or gone since the refresh.
    // A copy that ended meanwhile left pins its items check: taken up, so that a check is what a click ends.
    std::vector<TWindowHandle> windows;
    windows.reserve(size_t(FParts.WindowsItem.Count()));
    for (int i = 0; i < FParts.WindowsItem.Count(); ++i)
        windows.push_back(HandleFromTag(FParts.WindowsItem.Items(i)->Tag));
    FParts.Pins.LookAtAll(windows);
    for (int i = 0; i < FParts.WindowsItem.Count(); ++i) {
        TMenuItem* item = FParts.WindowsItem.Items(i);
        item->Checked = FParts.Pins.IsPinned(HandleFromTag(item->Tag));
    }
    FParts.UnpinAllItem.Enabled = FParts.Pins.CanUnpinAll();
}
