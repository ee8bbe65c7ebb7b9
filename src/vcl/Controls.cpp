// Component ownership, the window-procedure trampoline with the exception barrier, and child controls.
#include "Controls.h"
#include "Forms.h"
#include "Menus.h"
#include <algorithm>
#include <windowsx.h>

TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {
    if (FOwner)
        FOwner->FComponents.push_back(this);
}

TComponent::~TComponent() {
    while (!FComponents.empty())
        delete FComponents.back(); // removes itself from the list
    if (FOwner) {
        auto& list = FOwner->FComponents;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

TComponent* TComponent::FindComponent(const String& AName) const {
    for (TComponent* c : FComponents)
        if (c->Name == AName)
            return c;
    return nullptr;
}

bool CallGuarded(const std::function<void()>& Handler) noexcept {
    try {
        Handler();
        return true;
    } catch (...) {
        if (Application)
            Application->HandleException();
        return false;
    }
}

LRESULT CALLBACK WindowTrampoline(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) noexcept {
    if (Msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(LParam);
        ::SetWindowLongPtrW(Wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        return ::DefWindowProcW(Wnd, Msg, WParam, LParam);
    }
    auto* target = reinterpret_cast<TWindowTarget*>(::GetWindowLongPtrW(Wnd, GWLP_USERDATA));
    if (Msg == WM_NCDESTROY) {
        ::SetWindowLongPtrW(Wnd, GWLP_USERDATA, 0);
        if (target)
            target->WindowDestroyed();
        return ::DefWindowProcW(Wnd, Msg, WParam, LParam);
    }
    if (!target)
        return ::DefWindowProcW(Wnd, Msg, WParam, LParam);
    // The one place where an exception from a handler stops: none may unwind through user32.
    // A failed handler answers 0: handing the message on to DefWindowProcW would, for WM_CLOSE, destroy the
    // window.
    LRESULT result = 0;
    if (!CallGuarded([&] { result = target->WndProc(Wnd, Msg, WParam, LParam); }))
        result = 0;
    return result;
}

ATOM RegisterTrampolineClass(const wchar_t* ClassName, HBRUSH Background, HICON Icon, HICON SmallIcon) {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (ATOM atom = ATOM(::GetClassInfoExW(instance, ClassName, &existing)))
        return atom;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = WindowTrampoline;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = Background;
    wc.hIcon = Icon;
    wc.hIconSm = SmallIcon;
    wc.lpszClassName = ClassName;
    return ::RegisterClassExW(&wc);
}

TWinControl::TWinControl(TComponent* AOwner, TForm* AParent, TControlBounds Bounds, TAnchors Anchors)
    : TComponent(AOwner), FParent(AParent), FDesign(Bounds), FAnchors(Anchors) {
    if (FParent)
        FParent->AddControl(this);
}

TWinControl::~TWinControl() {
    if (FHandle && ::IsWindow(FHandle)) {
        ::SetWindowLongPtrW(FHandle, GWLP_USERDATA, 0);
        ::DestroyWindow(FHandle);
    }
}

String WindowCaption(HWND Wnd, const String& BeforeCreation) {
    if (!Wnd)
        return BeforeCreation;
    int length = ::GetWindowTextLengthW(Wnd);
    String text(size_t(length) + 1, L'\0');
    text.resize(size_t(::GetWindowTextW(Wnd, text.data(), length + 1)));
    return text;
}

void SetWindowCaption(HWND Wnd, String& BeforeCreation, const String& Value) {
    BeforeCreation = Value;
    if (Wnd)
        ::SetWindowTextW(Wnd, Value.c_str());
}

String TWinControl::Caption() const {
    return WindowCaption(FHandle, FCaption);
}

void TWinControl::SetCaption(const String& Value) {
    SetWindowCaption(FHandle, FCaption, Value);
}

RECT TWinControl::BoundsRect() const {
    RECT r{};
    if (FHandle) {
        ::GetWindowRect(FHandle, &r);
        ::MapWindowPoints(HWND_DESKTOP, ::GetParent(FHandle), reinterpret_cast<POINT*>(&r), 2);
    }
    return r;
}

void TWinControl::PlaceDesignRect() {
    // Edges are scaled, not sizes, so that neighbours that touch at 96 DPI still touch at every resolution.
    const TForm& form = *FParent;
    FPlaced = {form.Scale(FDesign.Left), form.Scale(FDesign.Top), form.Scale(FDesign.Left + FDesign.Width),
               form.Scale(FDesign.Top + FDesign.Height)};
    FRightGap = form.Scale(form.DesignClientWidth()) - FPlaced.right;
    FBottomGap = form.Scale(form.DesignClientHeight()) - FPlaced.bottom;
}

void TWinControl::ChangeScale(int, int, HFONT Font) {
    PlaceDesignRect();
    if (FHandle)
        ::SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
}

void TWinControl::CreateControl(const wchar_t* WindowClass, DWORD Style, DWORD ExStyle, int Id, HFONT Font) {
    const TForm& form = *FParent;
    PlaceDesignRect();
    FHandle = ::CreateWindowExW(ExStyle, WindowClass, FCaption.c_str(), WS_CHILD | WS_VISIBLE | Style,
                                FPlaced.left, FPlaced.top, FPlaced.right - FPlaced.left,
                                FPlaced.bottom - FPlaced.top, form.Handle(),
                                reinterpret_cast<HMENU>(INT_PTR(Id)), ::GetModuleHandleW(nullptr), nullptr);
    if (!FHandle)
        throw Exception(L"Error creating window of class " + String(WindowClass));
    // Standard classes leave GWLP_USERDATA to the application: it leads reflected notifications back here.
    ::SetWindowLongPtrW(FHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
}

void TWinControl::AnchorTo(int ClientWidth, int ClientHeight, HDWP& Defer) {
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

void TWinControl::ShowContextMenu(LPARAM ScreenPoint) {
    POINT pt{GET_X_LPARAM(ScreenPoint), GET_Y_LPARAM(ScreenPoint)};
    if (ScreenPoint == -1) { // from the keyboard: open at the control's top-left corner
        pt = {0, 0};
        ::ClientToScreen(FHandle, &pt);
    }
    PopupMenu->Popup(pt.x, pt.y, FParent->Handle());
}

bool TWinControl::Reflect(UINT Msg, WPARAM, LPARAM LParam, LRESULT& Result) {
    if (Msg == WM_CONTEXTMENU && PopupMenu) {
        ShowContextMenu(LParam);
        Result = 0;
        return true;
    }
    return false;
}
