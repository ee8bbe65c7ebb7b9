// The notification-area (tray) icon.
#pragma once
#include "PrivateMessages.h"
#include "Component.h"
#include "DebugTrace.h"
#include "Menus.h"
#include "WndProc.h"
#include <shellapi.h>

class TTrayIcon : public TComponent, public TWindowTarget {
  public:
    explicit TTrayIcon(TComponent* AOwner);
    ~TTrayIcon() override;
    const wchar_t* ClassName() const override { return L"TTrayIcon"; }

    TPopupMenu* PopupMenu = nullptr;
    TNotifyEvent OnDblClick;
    // The tip and the image are read when the icon is added: set them before it shows.
    String Hint;
    // Borrowed: the owner keeps it alive while the icon shows. The notification area shows small icons, and a
    // small image is sharper than a large one shrunk.
    HICON Icon = nullptr;

    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    // The shell holds the icon now: it took the last add. A shell that is busy (just after sign-in) or not
    // running refuses it; the icon is added again when the taskbar is made (TaskbarCreated).
    bool Taken() const { return FTaken; }
    // The shell took the icon after refusing it.
    TNotifyEvent OnTaken;
    // The shell speaks the notification area's version 4 with the icon: a keyboard selection and the
    // context-menu key open the menu at the icon, a right-click at the pointer.
    bool Version4() const { return FVersion4; }
    // A notification from the icon with the warning icon, which the shell holds back while the user asked for
    // quiet (a full-screen program, a presentation, the first hour after a first sign-in). Nothing while the
    // icon is not shown.
    void ShowWarning(const String& Title, const String& Text);
    // The window that receives the icon's mouse messages, made on first use; null if it cannot be made.
    HWND Handle();
    static constexpr UINT CallbackMessage = msg::TrayCallback;
    // The icon's identifier among those of Handle().
    static constexpr UINT IconId = 1;

  protected:
    LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) override;
    void WindowDestroyed() noexcept override { FHandle = nullptr; }

  private:
    NOTIFYICONDATAW IconData() const;
    bool AddIcon();
    bool DeleteIcon();
    // The menu at the point, in screen coordinates.
    void ShowMenu(POINT At);

    HWND FHandle = nullptr;
    bool FVisible = false;
    bool FTaken = false;
    bool FVersion4 = false;
    // When the menu last closed: the shell sends a keyboard selection made with Enter twice.
    DWORD FMenuClosedAt = 0;
    UINT FTaskbarCreated = 0;
    // Each minimise, and each restart of the shell, asks again.
    TTraceOnce FAddRefused;
};
