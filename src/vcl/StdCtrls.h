// Labels, push buttons and the owner-drawn list box.
#pragma once
#include "Controls.h"
#include "Graphics.h"
#include <memory>
#include <vector>

class TLabel : public TChildControl {
  public:
    using TChildControl::TChildControl;
    const wchar_t* ClassName() const override { return L"TLabel"; }

    void CreateHandle(HFONT Font) override;
};

class TButton : public TChildControl {
  public:
    TButton(TComponent* AOwner, TControlParent* AParent, TControlBounds Bounds, TAnchors Anchors)
        : TChildControl(AOwner, AParent, Bounds, Anchors) {
        TabStop = true;
    }
    const wchar_t* ClassName() const override { return L"TButton"; }
    // Presses the button from code: runs OnClick as a user's press would.
    void Click();
    TNotifyEvent OnClick;
    bool Reflect(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result) override;

    void CreateHandle(HFONT Font) override;
};

// The ODS_* flags of WM_DRAWITEM.
using TOwnerDrawState = uint32_t;
class TListBox;
using TDrawItemEvent = std::function<void(TWinControl* Control, int Index, RECT Rect, TOwnerDrawState State)>;

// An owner-drawn list box with variable line heights. Each line keeps its text in the control (so typing
// selects by prefix) and owns the object attached to it: the object is deleted when its line goes through
// Delete or Clear.
class TListBox : public TChildControl {
  public:
    TListBox(TComponent* AOwner, TControlParent* AParent, TControlBounds Bounds, TAnchors Anchors)
        : TChildControl(AOwner, AParent, Bounds, Anchors) {
        TabStop = true;
    }
    const wchar_t* ClassName() const override { return L"TListBox"; }

    int Count() const;
    int AddObject(const String& Text, std::unique_ptr<TObject> Object);
    void Delete(int Index);
    void Clear();
    String Text(int Index) const;
    // The line's object; null when the line has none, or when what the control holds for the line is not an
    // object of this list (anyone can send LB_SETITEMDATA).
    TObject* Object(int Index) const;
    // The objects the list owns: one for each line added with one, until the line goes.
    int ObjectCount() const { return int(FObjects.size()); }
    // Stops and resumes drawing while many lines change; every line is drawn again at the end. Calls nest:
    // drawing resumes with the last EndUpdate.
    void BeginUpdate();
    void EndUpdate();

    int ItemIndex() const;
    void SetItemIndex(int Index);
    // Paints the line again at the next paint (its content changed, its text did not).
    void InvalidateLine(int Index);
    // Height given to lines added from now on, in pixels. Raising it lays every line out again at the new
    // height.
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int Value);
    TCanvas& Canvas() { return FCanvas; }

    // The line at a point in the list's client pixels; -1 where there is none.
    int ItemAtPos(int X, int Y) const;
    // A line's rectangle in client pixels; empty for a line there is not.
    RECT ItemRect(int Index) const;
    // How wide Text is in the list's font, in pixels.
    int TextWidth(const String& Text) const;

    TNotifyEvent OnClick;
    // A double click on a line.
    TNotifyEvent OnDblClick;
    TDrawItemEvent OnDrawItem;
    bool Reflect(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result) override;

    void CreateHandle(HFONT Font) override;
    void ChangeScale(int OldPixelsPerInch, int NewPixelsPerInch, HFONT Font) override;

  private:
    void DrawItem(const DRAWITEMSTRUCT& Item);
    // The lines' objects. The control keeps only their addresses, as keys into this list, never as pointers:
    // a key is trusted once it is found here.
    std::vector<std::unique_ptr<TObject>> FObjects;
    int FItemHeight = 13;
    int FUpdateCount = 0;
    HFONT FFont = nullptr; // the form's
    TCanvas FCanvas;
};
