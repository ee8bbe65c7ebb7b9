// Popup menus and their items.
#include "Menus.h"
#include <algorithm>

TMenuItem::~TMenuItem() {
    if (FParent)
        FParent->Remove(this);
    for (TMenuItem* item : FItems)
        item->FParent = nullptr;
}

TBitmap& TMenuItem::Bitmap() {
    if (!FBitmap)
        FBitmap = std::make_unique<TBitmap>();
    return *FBitmap;
}

void TMenuItem::Add(TMenuItem* Item) {
    if (Item->FParent)
        Item->FParent->Remove(Item);
    Item->FParent = this;
    FItems.push_back(Item);
}

void TMenuItem::Remove(TMenuItem* Item) {
    FItems.erase(std::remove(FItems.begin(), FItems.end(), Item), FItems.end());
    Item->FParent = nullptr;
}

void TMenuItem::Clear() {
    while (!FItems.empty())
        delete FItems.back();
}

void TMenuItem::Click() {
    if (Enabled && OnClick)
        OnClick(this);
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner), FItems(new TMenuItem(this)) {}

namespace {
// Fills a native menu with the items below Parent; command ids index Commands, from 1.
void BuildMenu(HMENU Menu, const TMenuItem& Parent, std::vector<TMenuItem*>& Commands) {
    for (int i = 0; i < Parent.Count(); ++i) {
        TMenuItem* item = Parent.Items(i);
        MENUITEMINFOW mii{};
        mii.cbSize = sizeof mii;
        if (item->Caption == L"-") {
            mii.fMask = MIIM_FTYPE;
            mii.fType = MFT_SEPARATOR;
        } else {
            mii.fMask = MIIM_STRING | MIIM_ID | MIIM_STATE;
            mii.dwTypeData = const_cast<wchar_t*>(item->Caption.c_str());
            mii.fState = item->Enabled ? MFS_ENABLED : MFS_DISABLED;
            Commands.push_back(item);
            mii.wID = UINT(Commands.size());
            if (item->HasBitmap() && item->Bitmap().Handle()) {
                item->Bitmap().Dormant();
                mii.fMask |= MIIM_BITMAP;
                mii.hbmpItem = item->Bitmap().Handle();
            }
            if (item->Count() > 0) {
                HMENU sub = ::CreatePopupMenu();
                BuildMenu(sub, *item, Commands);
                mii.fMask |= MIIM_SUBMENU;
                mii.hSubMenu = sub; // destroyed with its parent menu
            }
        }
        ::InsertMenuItemW(Menu, UINT(i), TRUE, &mii);
    }
}
} // namespace

void TPopupMenu::Popup(int X, int Y, HWND Owner, const std::function<void()>& Closed) {
    if (OnPopup)
        OnPopup(this);
    TUniqueMenu menu(::CreatePopupMenu());
    std::vector<TMenuItem*> commands;
    BuildMenu(menu.get(), *FItems, commands);
    UINT chosen = UINT(::TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, X, Y, 0,
                                        Owner, nullptr));
    // The native menu goes before the click: a command that rebuilds the items (a refresh) frees the pictures
    // it points at.
    menu.reset();
    if (Closed)
        Closed();
    if (chosen >= 1 && chosen <= commands.size())
        commands[chosen - 1]->Click();
}
