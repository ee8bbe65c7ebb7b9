// The main window: the list of the desktop's windows, the pin toggle behind every way of pinning, the F8 hot
// key and the tray icon with its menu.
#pragma once
#include "ExtCtrls.h"
#include "Forms.h"
#include "IntList.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "WinApi.h"
#include <memory>

class TAppForm : public TForm {
  public:
    explicit TAppForm(TComponent* AOwner);
    ~TAppForm() override;
    const wchar_t* ClassName() const override { return L"TAppForm"; }

    // Components, made from the form's layout; the form owns them.
    TPopupMenu* pmeuTray = nullptr;
    TMenuItem* miShowWin = nullptr;
    TMenuItem* miAbout = nullptr;
    TMenuItem* N1 = nullptr;
    TMenuItem* miExit = nullptr;
    TPopupMenu* pmeuItems = nullptr;
    TMenuItem* miTopMostProc = nullptr;
    TMenuItem* miCloseProc = nullptr;
    TMenuItem* N3 = nullptr;
    TMenuItem* miRefreshProcs = nullptr;
    TTrayIcon* trayIcon = nullptr;
    TButton* btnHelp = nullptr;
    TListBox* lbxProces = nullptr;
    TButton* btnTopmost = nullptr;
    TButton* btnRefresh = nullptr;
    TMenuItem* miWinProcs = nullptr;
    TMenuItem* N2 = nullptr;
    TMenuItem* miRefreshWins = nullptr;
    TMenuItem* miSwitchToThisWindow = nullptr;
    TMenuItem* N4 = nullptr;
    TLabel* Label1 = nullptr;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormResize(TObject* Sender);
    void btnHelpClick(TObject* Sender);
    void btnRefreshClick(TObject* Sender);
    void btnTopmostClick(TObject* Sender);
    void lbxProcesClick(TObject* Sender);
    void lbxProcesDrawItem(TWinControl* Control, int Index, RECT Rect, TOwnerDrawState State);
    void pmeuItemsPopup(TObject* Sender);
    void miSwitchToThisWindowClick(TObject* Sender);
    void miCloseProcClick(TObject* Sender);
    void miShowWinClick(TObject* Sender);
    void miExitClick(TObject* Sender);
    void trayIconDblClick(TObject* Sender);
    void WMHotKey(TMessage& Message);

    // Flips the window's pin state and returns the state the registry now records.
    bool ToggleTopmost(TWindowHandle Window);
    void WinProcItemClick(TObject* Sender);

    // The pinned-window registry (read-only view, for IsTopmost).
    const TIntList& TopmostList() const { return *FTopmostList; }
    int HotKeyId() const { return FHotKeyId; }

  private:
    void LoadLayout();
    void BindEvents();

    std::unique_ptr<TIntList> FTopmostList;
    int32_t FHotKeyId = 0;
};

extern TAppForm* AppForm;

// The version text of the running executable's file version; "0.0.0.0" without version information.
String GetAppVersion();
// True when the registry of AppForm holds the window.
bool IsTopmost(TWindowHandle Window);

// The refresh's enumeration callback; reaches the list and the submenu through AppForm.
BOOL CALLBACK EnumWindowsProc(HWND Window, LPARAM Context);
// The window's large icon (the class's first, then the window's own), or 0; 0 also when the window does not
// answer in time. A window may keep a refresh waiting IconWaitPerWindowMs, all windows of one refresh
// together IconWaitPerRefreshMs.
HICON GetWindowIcon(HWND Window);
constexpr unsigned IconWaitPerWindowMs = 50;
constexpr unsigned IconWaitPerRefreshMs = 250;
// A new icon object that draws the handle without owning it; the caller disposes of it.
std::unique_ptr<TIcon> IconFromHandle(HICON Handle);
