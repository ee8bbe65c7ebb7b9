// Components and windowed controls: ownership, the one window procedure, and the anchoring of child controls.
#pragma once
#include "Classes.h"
#include "Handles.h"
#include <windows.h>
#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

struct TMessage {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};

// A component owns the components created with it as owner and destroys them, last created first.
class TComponent : public TPersistent {
  public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    const wchar_t* ClassName() const override { return L"TComponent"; }

    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return int(FComponents.size()); }
    TComponent* Components(int Index) const { return FComponents[size_t(Index)]; }
    TComponent* FindComponent(const String& AName) const;

    String Name;
    intptr_t Tag = 0;

  private:
    TComponent* FOwner;
    std::vector<TComponent*> FComponents;
};

// Runs an event handler inside the program's one exception barrier: whatever it throws is shown in the error
// box and the caller goes on. Returns false when the handler threw.
bool CallGuarded(const std::function<void()>& Handler) noexcept;

// Objects that own a window of one of this program's classes. The trampoline finds them through
// GWLP_USERDATA.
class TWindowTarget {
  public:
    virtual ~TWindowTarget() = default;

  protected:
    friend LRESULT CALLBACK WindowTrampoline(HWND, UINT, WPARAM, LPARAM) noexcept;
    // Called for every message but WM_NCCREATE/WM_NCDESTROY; may throw.
    virtual LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) = 0;
    // The window is gone: forget the handle.
    virtual void WindowDestroyed() noexcept = 0;
};

LRESULT CALLBACK WindowTrampoline(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) noexcept;
// Registers (once) a window class of this program that uses the trampoline.
ATOM RegisterTrampolineClass(const wchar_t* ClassName, HBRUSH Background, HICON Icon, HICON SmallIcon);

// A window's caption, or the text kept for it while the window does not exist yet; and the setter to match.
String WindowCaption(HWND Wnd, const String& BeforeCreation);
void SetWindowCaption(HWND Wnd, String& BeforeCreation, const String& Value);

enum TAnchorKind : uint8_t { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = uint8_t;

// What a child control is made from: design values at 96 dots per inch.
struct TControlBounds {
    int Left, Top, Width, Height;
};

class TForm;
class TPopupMenu;

// A child control of a form, made from a standard window class. The form reflects the notifications of the
// control back to it, found through the control's GWLP_USERDATA.
class TWinControl : public TComponent {
  public:
    TWinControl(TComponent* AOwner, TForm* AParent, TControlBounds Bounds, TAnchors Anchors);
    ~TWinControl() override;
    const wchar_t* ClassName() const override { return L"TWinControl"; }

    HWND Handle() const { return FHandle; }
    TForm* Parent() const { return FParent; }
    String Caption() const;
    void SetCaption(const String& Value);
    int TabOrder = -1;
    bool TabStop = false;
    TPopupMenu* PopupMenu = nullptr;

    // Current rectangle in the parent's client pixels.
    RECT BoundsRect() const;
    TAnchors Anchors() const { return FAnchors; }

    // Handles a notification the parent reflected; true when handled (Result set).
    virtual bool Reflect(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result);

  protected:
    friend class TForm;
    // Creates the native control inside the parent's window.
    virtual void CreateHandle(HFONT Font) = 0;
    void CreateControl(const wchar_t* WindowClass, DWORD Style, DWORD ExStyle, int Id, HFONT Font);
    // The parent's client area changed size: apply the anchors.
    void AnchorTo(int ClientWidth, int ClientHeight, HDWP& Defer);
    // The parent moved to another resolution: place the design rectangle anew and take the new font.
    virtual void ChangeScale(int OldPixelsPerInch, int NewPixelsPerInch, HFONT Font);
    void PlaceDesignRect();
    void ShowContextMenu(LPARAM ScreenPoint);

    HWND FHandle = nullptr;
    TForm* FParent;
    TControlBounds FDesign;
    TAnchors FAnchors;
    RECT FPlaced{};    // rectangle at creation, in pixels
    int FRightGap = 0; // distance to the parent's right edge at creation
    int FBottomGap = 0;
    String FCaption;
};
