// The main window: the list of the desktop's windows, the pin toggle behind every way of pinning, the F8 hot
// key and the tray icon with its menu.
#pragma once
#include "ExtCtrls.h"
#include "Forms.h"
#include "HotKey.h"
#include "Menus.h"
#include "PinKeeper.h"
#include "RefreshState.h"
#include "StdCtrls.h"
#include "WinApi.h"
#include <functional>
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

    // Flips the window's pin state and returns the state the registry now records. A toggle of a window whose
    // toggle is still waiting on it changes nothing.
    bool ToggleTopmost(TWindowHandle Window) { return FPins->Toggle(Window); }
    // True when the registry holds the window.
    bool IsTopmost(TWindowHandle Window) const { return FPins->IsPinned(Window); }
    void WinProcItemClick(TObject* Sender);

    // The pinned-window registry and its keeping, made with the window.
    const TIntList& TopmostList() const { return FPins->List(); }
    TPinKeeper& Pins() { return *FPins; }
    int HotKeyId() const { return FHotKey.Id(); }
    bool HotKeyRegistered() const { return FHotKey.Registered(); }
    // Whether the refresh leaves a window out as cloaked: the system's answer unless a test names its own.
    void SetCloakedQuery(std::function<bool(HWND Window)> Query) { FCloakedQuery = std::move(Query); }
    // The refresh's enumeration hands each window it accepts to the refresh that runs; false when it could
    // not be kept, which ends the enumeration.
    bool CollectWindow(HWND Window) noexcept;
    // Posted to the form to run a refresh that was asked for while it could not run.
    static constexpr UINT CM_PENDINGREFRESH = WM_APP + 2;

  private:
    void LoadLayout();
    void BindEvents();
    void RefreshWindowList();
    void RaiseLinesAboutToBePainted();
    void RunPendingRefresh();
    void PostPendingRefresh();
    void AddWindow(HWND Window, const wchar_t* Title, HICON Icon);
    // The line that shows the window; -1 when none does.
    int LineOf(TWindowHandle Window) const;
    void PinStateChanged(TWindowHandle Window, bool ByToggle);
    // The submenu item whose picture the memo entry names, if it is still there.
    TMenuItem* DrawnBefore(const TPictureMemo::TEntry* Entry) const;
    // The icon a line shows: its window's, or the standard one for a line without; foreign line data is an
    // invalid conversion.
    std::unique_ptr<TIcon> LineIcon(int Index) const;

    std::unique_ptr<TPinKeeper> FPins;
    TGlobalHotKey FHotKey;
    std::function<bool(HWND Window)> FCloakedQuery = wm::IsCloaked;
    // The refresh that runs, if one does.
    std::unique_ptr<TRefreshState> FRefresh;
    bool FRefreshPending = false;
    // The form is being shown: its list is painted next, though not yet visible.
    bool FShowing = false;
};

extern TAppForm* AppForm;

// The version text of the running executable's file version; "0.0.0.0" without version information.
String GetAppVersion();

// The refresh's enumeration callback; hands the windows it accepts to the refresh through AppForm.
BOOL CALLBACK EnumWindowsProc(HWND Window, LPARAM Context);
// The window's large icon (the class's first, then the window's own), or 0; 0 also when the window does not
// answer within its allowance, which the budget (of a refresh) can shorten.
HICON GetWindowIcon(HWND Window, TIconWaitBudget* Budget = nullptr);
// A new icon object that draws the handle without owning it; the caller disposes of it.
std::unique_ptr<TIcon> IconFromHandle(HICON Handle);
