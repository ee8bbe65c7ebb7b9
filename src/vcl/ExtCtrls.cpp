// The notification-area (tray) icon.
#include "ExtCtrls.h"
#include "DynCalls.h"
#include <windowsx.h>

namespace {
const wchar_t TrayClassName[] = L"KestrowTrayWindow";
// A second keyboard selection this soon after the menu closed is the echo of the one that opened it.
constexpr DWORD KeySelectEchoMs = 300;
} // namespace

TTrayIcon::TTrayIcon(TComponent* AOwner) : TComponent(AOwner) {}

HWND TTrayIcon::Handle() {
    if (FHandle)
        return FHandle;
    // Made when first needed, not at start: most starts never show the icon, and a top-level window, even a
    // hidden one, costs the start-up milliseconds under some window managers.
    RegisterTrampolineClass(TrayClassName, nullptr, nullptr, nullptr);
    // A hidden, untitled top-level window: it receives the shell's broadcasts, which a message-only window
    // would not, and no window list shows it.
    FHandle = ::CreateWindowExW(WS_EX_TOOLWINDOW, TrayClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                ::GetModuleHandleW(nullptr), static_cast<TWindowTarget*>(this));
    FTaskbarCreated = ::RegisterWindowMessageW(L"TaskbarCreated");
    // The shell runs without elevation: a copy started as administrator would otherwise never hear that it
    // restarted, and would lose its icon for good.
    if (FHandle && FTaskbarCreated)
        dyn::AllowMessageFromLowerIntegrity(FHandle, FTaskbarCreated);
    return FHandle;
}

TTrayIcon::~TTrayIcon() {
    // The removal below waits on the shell, and the icon's notifications are sent messages, which run in any
    // wait: from here on they reach neither the menu nor the owner's handlers, which may be going too.
    PopupMenu = nullptr;
    OnDblClick = nullptr;
    OnTaken = nullptr;
    // Without the delete the shell keeps a dead icon until the pointer passes over it.
    if (FVisible && FHandle)
        DeleteIcon();
    if (FHandle)
        ::DestroyWindow(FHandle);
}

NOTIFYICONDATAW TTrayIcon::IconData() const {
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = FHandle;
    nid.uID = IconId;
    nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    nid.uCallbackMessage = CallbackMessage;
    nid.hIcon = Icon;
    lstrcpynW(nid.szTip, Hint.c_str(), int(std::size(nid.szTip)));
    return nid;
}

bool TTrayIcon::AddIcon() {
    NOTIFYICONDATAW nid = IconData();
    // A refused add is not an error to show: the icon comes when the shell next announces itself.
    FTaken = dyn::ShellNotifyIcon(NIM_ADD, &nid) != FALSE;
    if (!FTaken) {
        FAddRefused(L"The shell did not take the tray icon; it is added again when the shell restarts");
        return false;
    }
    // Version 4: Windows 11's keyboard (Win+B, the arrow keys, Enter or Shift+F10) reaches the icon, and
    // its notices say where the icon is. A shell without it keeps the older notices, which serve as well.
    nid.uVersion = NOTIFYICON_VERSION_4;
    FVersion4 = dyn::ShellNotifyIcon(NIM_SETVERSION, &nid) != FALSE;
    return true;
}

void TTrayIcon::SetVisible(bool Value) {
    if (Value == FVisible)
        return;
    bool removed = true;
    if (Handle()) {
        if (Value)
            AddIcon();
        else
            removed = DeleteIcon();
    }
    // The state follows the request whatever the shell answered. A refused add comes back with the shell's
    // next TaskbarCreated, for which the icon must count as shown; the shell refuses to delete only an icon
    // it does not hold, so after a refused delete none shows either.
    FVisible = Value;
    if (!removed)
        throw Exception(L"Cannot remove shell notification icon");
}

void TTrayIcon::ShowWarning(const String& Title, const String& Text) {
    if (!FVisible || !FHandle)
        return;
    NOTIFYICONDATAW nid = IconData();
    // Only the notification changes; the tip, the image and the callback stay as they were added.
    nid.uFlags = NIF_INFO;
    nid.dwInfoFlags = NIIF_WARNING | NIIF_RESPECT_QUIET_TIME;
    lstrcpynW(nid.szInfoTitle, Title.c_str(), int(std::size(nid.szInfoTitle)));
    lstrcpynW(nid.szInfo, Text.c_str(), int(std::size(nid.szInfo)));
    // The sound that goes with it has told the user already.
    if (!dyn::ShellNotifyIcon(NIM_MODIFY, &nid))
        DebugTrace(L"The shell did not show the tray notification");
}

bool TTrayIcon::DeleteIcon() {
    NOTIFYICONDATAW nid = IconData();
    FTaken = false;
    return dyn::ShellNotifyIcon(NIM_DELETE, &nid) != FALSE;
}

void TTrayIcon::ShowMenu(POINT At) {
    if (!PopupMenu)
        return;
    // Without the foreground the menu would not close when the user clicks elsewhere; the WM_NULL, posted as
    // soon as the menu is gone (and so also when the chosen command fails), lets a second click on the icon
    // open it again.
    ::SetForegroundWindow(FHandle);
    PopupMenu->Popup(At.x, At.y, FHandle, [this] { ::PostMessageW(FHandle, WM_NULL, 0, 0); });
    FMenuClosedAt = ::GetTickCount();
}

LRESULT TTrayIcon::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == CallbackMessage) {
        // Version 4 puts the icon's anchor, or the pointer, in wParam; the older notices carry the icon's id.
        const POINT anchor{GET_X_LPARAM(WParam), GET_Y_LPARAM(WParam)};
        switch (LOWORD(LParam)) {
        case WM_RBUTTONUP:
            // Version 4 follows it with WM_CONTEXTMENU, which opens the menu.
            if (!FVersion4) {
                POINT pointer{};
                ::GetCursorPos(&pointer);
                ShowMenu(pointer);
            }
            break;
        case WM_CONTEXTMENU:
            if (FVersion4)
                ShowMenu(anchor);
            break;
        case NIN_KEYSELECT:
            // Enter selects twice: the second, sent while the first's menu was open, opens nothing.
            if (FVersion4 && ::GetTickCount() - FMenuClosedAt > KeySelectEchoMs)
                ShowMenu(anchor);
            break;
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
            if (OnDblClick)
                OnDblClick(this);
            break;
        }
        return 0;
    }
    if (Msg == FTaskbarCreated && FTaskbarCreated) {
        // The shell started again and forgot our icon, or it is up at last after refusing it.
        const bool taken = FTaken;
        if (FVisible && AddIcon() && !taken && OnTaken)
            OnTaken(this);
        return 0;
    }
    return ::DefWindowProcW(Wnd, Msg, WParam, LParam);
}
