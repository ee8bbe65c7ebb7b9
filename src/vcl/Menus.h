// Popup menus and their items. The native menu is built afresh each time the menu opens, so items can be
// added and removed freely between showings. An item belongs to the item it was added to, and to nothing
// else.
#pragma once
#include "Component.h"
#include "Graphics.h"
#include <functional>
#include <memory>
#include <vector>

class TMenuItem : public TComponent {
  public:
    TMenuItem() : TComponent(nullptr) {}
    const wchar_t* ClassName() const override { return L"TMenuItem"; }
    bool InheritsFrom(TClassId Id) const override {
        return Id == ClassIdOf<TMenuItem>() || TComponent::InheritsFrom(Id);
    }

    String Caption; // "&" marks the mnemonic; "-" makes a separator
    bool Enabled = true;
    // A check mark beside the caption; a radio item shows a dot in its place, for one choice among its
    // neighbours.
    bool Checked = false;
    bool RadioItem = false;
    TNotifyEvent OnClick;

    // The picture shown beside the caption; owned by the item.
    TBitmap& Bitmap();
    bool HasBitmap() const { return bool(FBitmap); }

    int Count() const { return int(FItems.size()); }
    TMenuItem* Items(int Index) const { return FItems[size_t(Index)].get(); }
    // Appends the item, which from now on belongs to this one; returns it.
    TMenuItem* Add(std::unique_ptr<TMenuItem> Item);
    // Destroys every subitem, the last first.
    void Clear();
    // Runs OnClick when the item is enabled, as choosing it would.
    void Click();

  private:
    friend class TPopupMenu;
    std::unique_ptr<TBitmap> FBitmap;
    std::vector<std::unique_ptr<TMenuItem>> FItems;
    // The item's id in the native menu of the latest showing; 0 for an item made since.
    UINT FCommand = 0;
};

class TPopupMenu : public TComponent {
  public:
    explicit TPopupMenu(TComponent* AOwner);
    const wchar_t* ClassName() const override { return L"TPopupMenu"; }

    TMenuItem* Items() const { return FItems.get(); }
    TNotifyEvent OnPopup;
    // Runs when the menu has gone and its chosen item's click is over, whether or not that click failed.
    TNotifyEvent OnClose;
    // Opens the menu at a screen point for the given owner window and runs the chosen item's click.
    // Closed runs once the menu has gone from the screen, before the chosen item's click.
    void Popup(int X, int Y, HWND Owner, const std::function<void()>& Closed = {});
    // True while the menu is on screen. Its loop runs the program's handlers meanwhile, and one of them may
    // want to know that the items it would change are showing.
    bool Tracking() const { return FTracking; }

  private:
    static void BuildMenu(HMENU Menu, TMenuItem& Parent, UINT& LastCommand);
    static TMenuItem* FindCommand(const TMenuItem& Parent, UINT Command);

    std::unique_ptr<TMenuItem> FItems;
    // The last id given to an item; ids of one showing never repeat those of the showings just before.
    UINT FLastCommand = 0;
    bool FTracking = false;
};
