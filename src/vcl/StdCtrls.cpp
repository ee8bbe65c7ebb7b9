// Labels, push buttons and the owner-drawn list box.
#include "StdCtrls.h"
#include <algorithm>

void TLabel::CreateHandle(HFONT Font) {
    CreateControl(L"STATIC", SS_LEFT | SS_NOPREFIX, 0, Font);
}

void TButton::CreateHandle(HFONT Font) {
    CreateControl(L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, Font);
}

void TButton::Click() {
    if (OnClick)
        OnClick(this);
}

bool TButton::Reflect(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result) {
    if (Msg == WM_COMMAND && HIWORD(WParam) == BN_CLICKED) {
        Click();
        Result = 0;
        return true;
    }
    return TChildControl::Reflect(Msg, WParam, LParam, Result);
}

void TListBox::CreateHandle(HFONT Font) {
    FFont = Font;
    FItemHeight = FParent->Scale(FItemHeight);
    CreateControl(L"LISTBOX",
                  LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL |
                      WS_TABSTOP,
                  WS_EX_CLIENTEDGE, Font);
}

void TListBox::ChangeScale(int OldPixelsPerInch, int NewPixelsPerInch, HFONT Font) {
    FFont = Font;
    TChildControl::ChangeScale(OldPixelsPerInch, NewPixelsPerInch, Font);
    SetItemHeight(MulDiv(FItemHeight, NewPixelsPerInch, OldPixelsPerInch));
}

int TListBox::Count() const {
    return int(::SendMessageW(FHandle, LB_GETCOUNT, 0, 0));
}

int TListBox::AddObject(const String& Text, std::unique_ptr<TObject> Object) {
    TObject* key = Object.get();
    // Kept first, so that a line never shows a key this list does not hold.
    FObjects.push_back(std::move(Object));
    int index = int(::SendMessageW(FHandle, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Text.c_str())));
    if (index < 0) {
        FObjects.pop_back();
        throw EOutOfMemory();
    }
    ::SendMessageW(FHandle, LB_SETITEMDATA, WPARAM(index), reinterpret_cast<LPARAM>(key));
    return index;
}

void TListBox::Delete(int Index) {
    TObject* object = Object(Index);
    if (::SendMessageW(FHandle, LB_DELETESTRING, WPARAM(Index), 0) == LB_ERR)
        return;
    if (object)
        FObjects.erase(std::find_if(FObjects.begin(), FObjects.end(),
                                    [object](const auto& Owned) { return Owned.get() == object; }));
}

void TListBox::Clear() {
    ::SendMessageW(FHandle, LB_RESETCONTENT, 0, 0);
    FObjects.clear();
}

void TListBox::BeginUpdate() {
    if (FUpdateCount++ == 0)
        ::SendMessageW(FHandle, WM_SETREDRAW, FALSE, 0);
}

void TListBox::EndUpdate() {
    if (--FUpdateCount > 0)
        return;
    ::SendMessageW(FHandle, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(FHandle, nullptr, TRUE);
}

String TListBox::Text(int Index) const {
    LRESULT length = ::SendMessageW(FHandle, LB_GETTEXTLEN, WPARAM(Index), 0);
    if (length == LB_ERR)
        return String();
    String text(size_t(length) + 1, L'\0');
    length = ::SendMessageW(FHandle, LB_GETTEXT, WPARAM(Index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(length == LB_ERR ? 0 : size_t(length));
    return text;
}

TObject* TListBox::Object(int Index) const {
    const LRESULT key = ::SendMessageW(FHandle, LB_GETITEMDATA, WPARAM(Index), 0);
    if (key == LB_ERR || key == 0)
        return nullptr;
    for (const auto& object : FObjects)
        if (reinterpret_cast<LRESULT>(object.get()) == key)
            return object.get();
    return nullptr;
}

int TListBox::ItemIndex() const {
    return int(::SendMessageW(FHandle, LB_GETCURSEL, 0, 0));
}

void TListBox::SetItemIndex(int Index) {
    ::SendMessageW(FHandle, LB_SETCURSEL, WPARAM(Index), 0);
}

int TListBox::ItemAtPos(int X, int Y) const {
    const LRESULT hit = ::SendMessageW(FHandle, LB_ITEMFROMPOINT, 0, MAKELPARAM(X, Y));
    // The high word is set for a point outside every line, where the low word names the nearest.
    return HIWORD(hit) ? -1 : int(LOWORD(hit));
}

RECT TListBox::ItemRect(int Index) const {
    RECT line{};
    if (!FHandle || ::SendMessageW(FHandle, LB_GETITEMRECT, WPARAM(Index), LPARAM(&line)) == LB_ERR)
        return RECT{};
    return line;
}

int TListBox::TextWidth(const String& Text) const {
    TWindowDC dc(FHandle);
    if (!dc.Get())
        return 0;
    TSelectGuard font(dc.Get(), FFont);
    SIZE size{};
    ::GetTextExtentPoint32W(dc.Get(), Text.c_str(), int(Text.size()), &size);
    return size.cx;
}

void TListBox::InvalidateLine(int Index) {
    const RECT line = ItemRect(Index);
    if (!::IsRectEmpty(&line))
        ::InvalidateRect(FHandle, &line, FALSE);
}

void TListBox::SetItemHeight(int Value) {
    if (Value == FItemHeight)
        return;
    FItemHeight = Value;
    if (!FHandle)
        return;
    // Lines keep their text, object, selection and focus; only their height changes, and all of them repaint
    // once at the end. A visible list would otherwise update its scroll bar and repaint for every line.
    BeginUpdate();
    int count = Count();
    for (int i = 0; i < count; ++i)
        ::SendMessageW(FHandle, LB_SETITEMHEIGHT, WPARAM(i), LPARAM(Value));
    EndUpdate();
}

void TListBox::DrawItem(const DRAWITEMSTRUCT& Item) {
    // The DC belongs to the list box for this message only: borrowed, never released here.
    FCanvas.SetHandle(Item.hDC);
    TSelectGuard font(Item.hDC, FFont);
    bool selected = (Item.itemState & ODS_SELECTED) && int(Item.itemID) >= 0;
    FCanvas.BrushColor = ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    FCanvas.FontColor = ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    // Unguarded: a line whose painting fails stays as it is, without its focus rectangle; the barrier reports
    // it.
    if (int(Item.itemID) >= 0 && OnDrawItem)
        OnDrawItem(this, int(Item.itemID), Item.rcItem, Item.itemState);
    else
        FCanvas.FillRect(Item.rcItem);
    if (Item.itemState & ODS_FOCUS)
        FCanvas.DrawFocusRect(Item.rcItem);
    FCanvas.SetHandle(nullptr);
}

bool TListBox::Reflect(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result) {
    switch (Msg) {
    case WM_COMMAND:
        // LBN_SELCHANGE comes only from the user's mouse or keyboard, never from LB_SETCURSEL.
        if (HIWORD(WParam) == LBN_SELCHANGE && OnClick)
            OnClick(this);
        // The list selects the line under the pointer at the first click, before it reports the second.
        else if (HIWORD(WParam) == LBN_DBLCLK && OnDblClick)
            OnDblClick(this);
        Result = 0;
        return true;
    case WM_MEASUREITEM:
        reinterpret_cast<MEASUREITEMSTRUCT*>(LParam)->itemHeight = UINT(FItemHeight);
        Result = TRUE;
        return true;
    case WM_DRAWITEM:
        DrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(LParam));
        Result = TRUE;
        return true;
    case WM_DELETEITEM:
        // Objects go with Delete and Clear, never on the control's word: anyone can send this message, with
        // any item data.
        Result = TRUE;
        return true;
    }
    return TChildControl::Reflect(Msg, WParam, LParam, Result);
}
