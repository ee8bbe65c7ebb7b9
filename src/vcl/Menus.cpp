// Popup menus and their items.
#include "Menus.h"
#include "Handlers.h"
#include "ScopeExit.h"

TBitmap& TMenuItem::Bitmap() {
    if (!FBitmap)
        FBitmap = std::make_unique<TBitmap>();
    return *FBitmap;
}

TMenuItem* TMenuItem::Add(std::unique_ptr<TMenuItem> Item) {
    FItems.push_back(std::move(Item));
    return FItems.back().get();
}

void TMenuItem::Clear() {
    // One at a time, the last first, each gone from the list before it is destroyed.
    while (!FItems.empty()) {
        std::unique_ptr<TMenuItem> last = std::move(FItems.back());
        FItems.pop_back();
    }
}

void TMenuItem::Click() {
    if (Enabled && OnClick)
        OnClick(this);
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner), FItems(std::make_unique<TMenuItem>()) {}

namespace {
// Native menu ids stay below 0x10000: WM_COMMAND carries only their low word.
constexpr UINT LastCommandId = 0xFFFF;
} // namespace

// Fills a native menu with the items below Parent, giving each command item a fresh id.
void TPopupMenu::BuildMenu(HMENU Menu, TMenuItem& Parent, UINT& LastCommand) {
    for (int i = 0; i < Parent.Count(); ++i) {
        TMenuItem* item = Parent.Items(i);
        MENUITEMINFOW mii{};
        mii.cbSize = sizeof mii;
        if (item->Caption == L"-") {
            mii.fMask = MIIM_FTYPE;
            mii.fType = MFT_SEPARATOR;
            item->FCommand = 0;
        } else {
            mii.fMask = MIIM_STRING | MIIM_ID | MIIM_STATE | MIIM_FTYPE;
            mii.fType = item->RadioItem ? MFT_RADIOCHECK : MFT_STRING;
            mii.dwTypeData = const_cast<wchar_t*>(item->Caption.c_str());
            mii.fState = (item->Enabled ? MFS_ENABLED : MFS_DISABLED) | (item->Checked ? MFS_CHECKED : 0);
            LastCommand = LastCommand % LastCommandId + 1;
            item->FCommand = mii.wID = LastCommand;
            if (item->HasBitmap() && item->Bitmap().Handle()) {
                mii.fMask |= MIIM_BITMAP;
                mii.hbmpItem = item->Bitmap().Handle();
            }
            if (item->Count() > 0) {
                HMENU sub = ::CreatePopupMenu();
                BuildMenu(sub, *item, LastCommand);
                mii.fMask |= MIIM_SUBMENU;
                mii.hSubMenu = sub; // destroyed with its parent menu
            }
        }
        ::InsertMenuItemW(Menu, UINT(i), TRUE, &mii);
    }
}

TMenuItem* TPopupMenu::FindCommand(const TMenuItem& Parent, UINT Command) {
    for (int i = 0; i < Parent.Count(); ++i) {
        TMenuItem* item = Parent.Items(i);
        if (item->FCommand == Command)
            return item;
        if (TMenuItem* found = FindCommand(*item, Command))
            return found;
    }
    return nullptr;
}

namespace {
// True while a menu of this thread is on screen, whoever opened it.
bool ThreadInMenuLoop() {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return ::GetGUIThreadInfo(::GetCurrentThreadId(), &info) &&
           (info.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE)) != 0;
}
} // namespace

void TPopupMenu::Popup(int X, int Y, HWND Owner, const std::function<void()>& Closed) {
    // One menu at a time. A popup asked for by a handler that an open menu's loop runs would renumber the
    // items on screen and end their tracking early, and the system would not show it anyway.
    if (FTracking || ThreadInMenuLoop())
        return;
    if (OnPopup)
        OnPopup(this);
    // The owner hears that the menu has closed also when the chosen item's click fails.
    TScopeExit notice([this] {
        if (OnClose)
            CallGuarded([this] { OnClose(this); });
    });
    UINT chosen = 0;
    {
        TUniqueMenu menu(::CreatePopupMenu());
        BuildMenu(menu.get(), *FItems, FLastCommand);
        FTracking = true;
        // The menu's loop dispatches what other threads send or post to this one: any handler may run in it,
        // add or delete items and free the pictures the native menu shows. Nothing here holds an item across
        // it, and the owner defers what would rebuild the items while Tracking() is true.
        chosen = UINT(::TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, X, Y, 0,
                                       Owner, nullptr));
        FTracking = false;
    }
    if (Closed)
        Closed();
    // Looked up in the items that exist now: an item deleted while the menu showed took its id with it, and
    // one made since has none, so a stale choice does nothing.
    if (TMenuItem* item = chosen ? FindCommand(*FItems, chosen) : nullptr)
        item->Click();
}
