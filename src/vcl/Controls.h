// Child controls: a standard window class inside a parent window, placed from 96-DPI design values, anchored
// to the parent's edges, with a context menu.
#pragma once
#include "PrivateMessages.h"
#include "Hints.h"
#include "WinControl.h"
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>

enum TAnchorKind : uint8_t { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = uint8_t;

// What a child control is made from: design values at 96 dots per inch.
struct TControlBounds {
    int Left, Top, Width, Height;
};

class TChildControl;
class TPopupMenu;

// A key pressed while the control has the focus; a handler that sets Key to 0 has used it up, and the
// control and the dialog manager never see it.
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key)>;
// The pointer moved over the control, to a point in its client pixels.
using TMouseMoveEvent = std::function<void(TObject* Sender, int X, int Y)>;

// What a child control needs of the window it lives in.
class TControlParent {
  public:
    virtual HWND ParentHandle() const = 0;
    // Scales a 96-DPI design value to the parent's resolution.
    virtual int Scale(int DesignValue) const = 0;
    virtual int DesignClientWidth() const = 0;
    virtual int DesignClientHeight() const = 0;
    virtual int NextControlId() = 0;
    virtual void AddControl(TChildControl* Control) = 0;
    // Posted to the parent's window by a control whose tooltip has hidden (wParam: the control's window); the
    // parent calls the control's RetireHint, outside the tooltip's own code.
    static constexpr UINT CM_RETIREHINT = msg::RetireHint;

  protected:
    ~TControlParent() = default;
};

class TChildControl : public TWinControl {
  public:
    TChildControl(TComponent* AOwner, TControlParent* AParent, TControlBounds Bounds, TAnchors Anchors);
    ~TChildControl() override;
    const wchar_t* ClassName() const override { return L"TChildControl"; }

    int TabOrder = -1;
    bool TabStop = false;
    TPopupMenu* PopupMenu = nullptr;
    // The control id its parent gave it, as notifications that carry no window handle name it.
    int Id() const { return FId; }

    bool Reflect(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result) override;

    TKeyEvent OnKeyDown;
    TMouseMoveEvent OnMouseMove;
    // The text a tooltip shows while the pointer rests on the control; empty shows none. The tooltip is made
    // for a hint and taken down once it has hidden, so nothing of it runs while the pointer rests.
    String Hint() const { return FToolTip ? FToolTip->Text() : String(); }
    void SetHint(const String& Value);
    // The tooltip's window; null before the first hint.
    HWND HintHandle() const { return FToolTip ? FToolTip->Handle() : nullptr; }
    // A message the loop took from the queue for the control's window, before it is dispatched: the key
    // and mouse events run here, and the tooltip learns of the pointer. True when a handler used it up.
    bool PreviewMessage(const MSG& Message);
    // Takes the tooltip down; the next hint makes a new one.
    void RetireHint() { FToolTip.reset(); }

    // What the parent calls. Creates the native control inside the parent's window.
    virtual void CreateHandle(HFONT Font) = 0;
    // The parent's client area changed size: apply the anchors.
    void AnchorTo(int ClientWidth, int ClientHeight, HDWP& Defer);
    // Moves the control to a new design rectangle, anchored as before, at the parent's resolution and size.
    void SetDesignBounds(TControlBounds Bounds);
    // The parent moved to another resolution: place the design rectangle anew and take the new font.
    virtual void ChangeScale(int OldPixelsPerInch, int NewPixelsPerInch, HFONT Font);

  protected:
    void CreateControl(const wchar_t* WindowClass, DWORD Style, DWORD ExStyle, HFONT Font);
    void PlaceDesignRect();
    void ShowContextMenu(LPARAM ScreenPoint);

    TControlParent* FParent;
    TControlBounds FDesign;
    TAnchors FAnchors;
    int FId = 0;
    RECT FPlaced{};    // rectangle at creation, in pixels
    int FRightGap = 0; // distance to the parent's right edge at creation
    int FBottomGap = 0;
    std::unique_ptr<TToolTip> FToolTip;
    // Where the last move over the control was, in its client pixels (the message's lParam).
    LPARAM FLastMove = -1;
};
