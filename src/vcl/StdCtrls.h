// Labels, push buttons and the owner-drawn list box.
#pragma once
#include "Controls.h"
#include "Graphics.h"

class TLabel : public TWinControl {
  public:
    using TWinControl::TWinControl;
    const wchar_t* ClassName() const override { return L"TLabel"; }

  protected:
    void CreateHandle(HFONT Font) override;
};

class TButton : public TWinControl {
  public:
    TButton(TComponent* AOwner, TForm* AParent, TControlBounds Bounds, TAnchors Anchors)
        : TWinControl(AOwner, AParent, Bounds, Anchors) {
        TabStop = true;
    }
    const wchar_t* ClassName() const override { return L"TButton"; }
    // Presses the button from code: runs OnClick as a user's press would.
    void Click();
    TNotifyEvent OnClick;
    bool Reflect(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result) override;

  protected:
    void CreateHandle(HFONT Font) override;
};

enum TOwnerDrawStateFlag : uint32_t {
    odSelected = ODS_SELECTED,
    odDisabled = ODS_DISABLED,
    odFocused = ODS_FOCUS,
};
using TOwnerDrawState = uint32_t;
class TListBox;
using TDrawItemEvent = std::function<void(TWinControl* Control, int Index, RECT Rect, TOwnerDrawState State)>;

// An owner-drawn list box with variable line heights. Each line keeps its text in the control (so typing
// selects by prefix) and owns the object attached to it: the object is deleted when its line goes.
class TListBox : public TWinControl {
  public:
    TListBox(TComponent* AOwner, TForm* AParent, TControlBounds Bounds, TAnchors Anchors)
        : TWinControl(AOwner, AParent, Bounds, Anchors) {
        TabStop = true;
    }
    const wchar_t* ClassName() const override { return L"TListBox"; }

    int Count() const;
    int AddObject(const String& Text, TObject* Object); // takes ownership of Object
    void Delete(int Index);
    void Clear();
    String Text(int Index) const;
    TObject* Object(int Index) const;

    int ItemIndex() const;
    void SetItemIndex(int Index);
    // Height given to lines added from now on, in pixels. Raising it lays every line out again at the new
    // height.
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int Value);
    TCanvas& Canvas() { return FCanvas; }

    TNotifyEvent OnClick;
    TDrawItemEvent OnDrawItem;
    bool Reflect(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result) override;

  protected:
    void CreateHandle(HFONT Font) override;
    void ChangeScale(int OldPixelsPerInch, int NewPixelsPerInch, HFONT Font) override;

  private:
    void DrawItem(const DRAWITEMSTRUCT& Item);
    int FItemHeight = 13;
    HFONT FFont = nullptr; // the form's
    TCanvas FCanvas;
};
