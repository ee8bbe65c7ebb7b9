// Child controls: creation, anchoring, scaling and the context menu.
#include "Controls.h"
#include "Menus.h"
#include <algorithm>
#include <utility>
#include <commctrl.h>
#include <windowsx.h>

TChildControl::TChildControl(TComponent* AOwner, TControlParent* AParent, TControlBounds Bounds,
                             TAnchors Anchors)
    : TWinControl(AOwner), FParent(AParent), FDesign(Bounds), FAnchors(Anchors) {
    if (FParent)
        FParent->AddControl(this);
}

TChildControl::~TChildControl() {
    if (FHandle && ::IsWindow(FHandle)) {
        ::SetWindowLongPtrW(FHandle, GWLP_USERDATA, 0);
        ::DestroyWindow(FHandle);
    }
}

void TChildControl::PlaceDesignRect() {
    // Edges are scaled, not sizes, so that neighbours that touch at 96 DPI still touch at every resolution.
    const TControlParent& parent = *FParent;
    FPlaced = {parent.Scale(FDesign.Left), parent.Scale(FDesign.Top),
               parent.Scale(FDesign.Left + FDesign.Width), parent.Scale(FDesign.Top + FDesign.Height)};
    FRightGap = parent.Scale(parent.DesignClientWidth()) - FPlaced.right;
    FBottomGap = parent.Scale(parent.DesignClientHeight()) - FPlaced.bottom;
}

void TChildControl::SetDesignBounds(TControlBounds Bounds) {
    FDesign = Bounds;
    PlaceDesignRect();
    if (!FHandle)
        return;
    RECT client{};
    ::GetClientRect(FParent->ParentHandle(), &client);
    HDWP defer = ::BeginDeferWindowPos(1);
    AnchorTo(client.right, client.bottom, defer);
    if (defer)
        ::EndDeferWindowPos(defer);
}

void TChildControl::ChangeScale(int, int, HFONT Font) {
    PlaceDesignRect();
    if (FHandle)
        ::SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
}

void TChildControl::CreateControl(const wchar_t* WindowClass, DWORD Style, DWORD ExStyle, HFONT Font) {
    PlaceDesignRect();
    FId = FParent->NextControlId();
    FHandle = ::CreateWindowExW(ExStyle, WindowClass, FCaption.c_str(), WS_CHILD | WS_VISIBLE | Style,
                                FPlaced.left, FPlaced.top, FPlaced.right - FPlaced.left,
                                FPlaced.bottom - FPlaced.top, FParent->ParentHandle(),
                                reinterpret_cast<HMENU>(INT_PTR(FId)), ::GetModuleHandleW(nullptr), nullptr);
    if (!FHandle) {
        wchar_t text[160];
        ::wsprintfW(text, L"Error creating window of class %.64s (error %lu)", WindowClass, ::GetLastError());
        throw Exception(text);
    }
    // Standard classes leave GWLP_USERDATA to the application: it leads reflected notifications back here.
    ::SetWindowLongPtrW(FHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
}

void TChildControl::AnchorTo(int ClientWidth, int ClientHeight, HDWP& Defer) {
    if (!FHandle)
        return;
    int left = FPlaced.left, top = FPlaced.top;
    int width = FPlaced.right - FPlaced.left, height = FPlaced.bottom - FPlaced.top;
    if (FAnchors & akRight) {
        if (FAnchors & akLeft)
            width = ClientWidth - FRightGap - left;
        else
            left = ClientWidth - FRightGap - width;
    }
    if (FAnchors & akBottom) {
        if (FAnchors & akTop)
            height = ClientHeight - FBottomGap - top;
        else
            top = ClientHeight - FBottomGap - height;
    }
    Defer = ::DeferWindowPos(Defer, FHandle, nullptr, left, top, std::max(width, 0), std::max(height, 0),
                             SWP_NOZORDER | SWP_NOACTIVATE);
}

void TChildControl::SetHint(const String& Value) {
    if (Value.empty()) {
        RetireHint();
        return;
    }
    if (!FToolTip)
        FToolTip = std::make_unique<TToolTip>(FHandle);
    FToolTip->SetText(Value);
}

bool TChildControl::PreviewMessage(const MSG& Message) {
    if (Message.message == WM_KEYDOWN && OnKeyDown) {
        WORD key = WORD(Message.wParam);
        OnKeyDown(this, key);
        if (key == 0)
            return true;
    }
    if (Message.message == WM_MOUSEMOVE) {
        // The system sends a move where the pointer rests whenever a window appears or goes under it, the
        // tooltip's own included: only a move that moved counts, or a resting pointer would raise the tip
        // again and again.
        if (std::exchange(FLastMove, Message.lParam) == Message.lParam)
            return false;
        if (OnMouseMove)
            OnMouseMove(this, GET_X_LPARAM(Message.lParam), GET_Y_LPARAM(Message.lParam));
    }
    // After the move's handler, so the tip learns of the pointer with the text for where it now is.
    if (FToolTip && Message.message >= WM_MOUSEFIRST && Message.message <= WM_MOUSELAST)
        FToolTip->Relay(Message);
    return false;
}

void TChildControl::ShowContextMenu(LPARAM ScreenPoint) {
    POINT pt{GET_X_LPARAM(ScreenPoint), GET_Y_LPARAM(ScreenPoint)};
    if (ScreenPoint == -1) { // from the keyboard: open at the control's top-left corner
        pt = {0, 0};
        ::ClientToScreen(FHandle, &pt);
    }
    PopupMenu->Popup(pt.x, pt.y, FParent->ParentHandle());
}

bool TChildControl::Reflect(UINT Msg, WPARAM, LPARAM LParam, LRESULT& Result) {
    // A tooltip that has hidden still watches for the pointer to leave the control, on a timer of its own,
    // for as long as the pointer rests there: it is taken down instead, once its notice is over.
    if (Msg == WM_NOTIFY && reinterpret_cast<const NMHDR*>(LParam)->code == TTN_POP) {
        if (FToolTip && !FToolTip->Updating())
            ::PostMessageW(FParent->ParentHandle(), TControlParent::CM_RETIREHINT, WPARAM(FHandle), 0);
        Result = 0;
        return true;
    }
    if (Msg == WM_CONTEXTMENU && PopupMenu) {
        ShowContextMenu(LParam);
        Result = 0;
        return true;
    }
    return false;
}
