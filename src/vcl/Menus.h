// Popup menus and their items. The native menu is built afresh each time the menu opens, so items can be
// added and removed freely between showings.
#pragma once
#include "Controls.h"
#include "Graphics.h"
#include <memory>

class TMenuItem : public TComponent {
  public:
    explicit TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}
    ~TMenuItem() override;
    const wchar_t* ClassName() const override { return L"TMenuItem"; }

    String Caption; // "&" marks the mnemonic; "-" makes a separator
    bool Enabled = true;
    TNotifyEvent OnClick;

    // The picture shown beside the caption; owned by the item.
    TBitmap& Bitmap();
    bool HasBitmap() const { return bool(FBitmap); }

    int Count() const { return int(FItems.size()); }
    TMenuItem* Items(int Index) const { return FItems[size_t(Index)]; }
    TMenuItem* Parent() const { return FParent; }
    void Add(TMenuItem* Item);
    void Remove(TMenuItem* Item);
    // Destroys every subitem, the last first.
    void Clear();
    // Runs OnClick when the item is enabled, as choosing it would.
    void Click();

  private:
    friend class TPopupMenu;
    std::unique_ptr<TBitmap> FBitmap;
    std::vector<TMenuItem*> FItems;
    TMenuItem* FParent = nullptr;
};

class TPopupMenu : public TComponent {
  public:
    explicit TPopupMenu(TComponent* AOwner);
    const wchar_t* ClassName() const override { return L"TPopupMenu"; }

    TMenuItem* Items() const { return FItems; }
    TNotifyEvent OnPopup;
    // Opens the menu at a screen point for the given owner window and runs the chosen item's click.
    // Closed runs once the menu has gone from the screen, before the chosen item's click.
    void Popup(int X, int Y, HWND Owner, const std::function<void()>& Closed = {});

  private:
    TMenuItem* FItems;
};
