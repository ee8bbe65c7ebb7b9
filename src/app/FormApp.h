// The main window: the list of the desktop's windows, the pin toggle behind every way of pinning, the F8 hot
// key and the tray icon with its menu.
#pragma once
#include "PrivateMessages.h"
#include "BalloonHint.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "HotKey.h"
#include "LineCommands.h"
#include "Menus.h"
#include "PinKeeper.h"
#include "PointingSession.h"
#include "RefusalNotice.h"
#include "ToggleSign.h"
#include "SeeThrough.h"
#include "StdCtrls.h"
#include "Tray.h"
#include "OtherWindows.h"
#include "WindowList.h"
#include "WindowPicker.h"
#include <functional>
#include <memory>
#include <optional>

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
    // Pointing, unpinning all and see-through pins, in the tray menu (…Win…) and the list's (…Proc…).
    TMenuItem* miPickWin = nullptr;
    TMenuItem* miRestoreAllWins = nullptr;
    TMenuItem* miOpacityProc = nullptr;
    TMenuItem* N5 = nullptr;
    TMenuItem* miPickProc = nullptr;
    TMenuItem* miRestoreAllProcs = nullptr;
    TWindowPicker* pickWindow = nullptr;
    TKeyPress* hotKey = nullptr;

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
    void pmeuTrayPopup(TObject* Sender);
    void lbxProcesDblClick(TObject* Sender);
    void lbxProcesKeyDown(TObject* Sender, WORD& Key);
    void lbxProcesMouseMove(TObject* Sender, int X, int Y);
    void miPickClick(TObject* Sender);
    void miRestoreAllClick(TObject* Sender);
    void miOpacityClick(TObject* Sender);
    void pickWindowPick(TObject* Sender, POINT Point);
    void pickWindowEnd(TObject* Sender);
    void miSwitchToThisWindowClick(TObject* Sender);
    void miCloseProcClick(TObject* Sender);
    void miShowWinClick(TObject* Sender);
    void miExitClick(TObject* Sender);
    void trayIconDblClick(TObject* Sender);
    void hotKeyPress(TObject* Sender);

    // The commands, as the buttons, the menus and the tray run them; each is the work of the collaborator
    // named for it, which the form made and wired.
    void ToggleSelected();
    void BringSelectedToFront() { FLines->BringSelectedToFront(); }
    void CloseSelected() { FLines->CloseSelected(); }
    void ShowHelp();
    void RestoreFromTray() { FTray->RestoreMainWindow(); }
    // Unpins every window in the registry, each as a toggle would.
    void UnpinAll();
    // The next left click anywhere toggles the pin of the window clicked; Esc, a right click, a click on a
    // window of this program or of the shell, another program coming to the front or TimeoutMs without a
    // click end pointing without a change.
    void StartPicking(UINT TimeoutMs = PickTimeoutMs);
    static constexpr UINT PickTimeoutMs = TPointingSession::DefaultTimeoutMs;
    // The selected window's opacity in percent (one of TSeeThrough::Levels); only a pinned window changes.
    void SetSelectedOpacity(int Percent) { FLines->SetSelectedOpacity(Percent); }
    TSeeThrough& SeeThrough() { return *FSeeThrough; }

    // Refreshes the list and the tray submenu, or, while that cannot run, once it can (TWindowList::Refresh).
    using TRefreshFor = TWindowList::TRefreshFor;
    void RefreshWindows(TRefreshFor Reason = TRefreshFor::Request);

    // Flips the window's pin state and returns the state the registry now records. A toggle of a window whose
    // toggle is still waiting on it changes nothing.
    // A window whose line shows the shield (its program has higher rights) is refused at once, unasked.
    bool ToggleTopmost(TWindowHandle Window);
    // True when the registry holds the window.
    bool IsTopmost(TWindowHandle Window) const { return FPins->IsPinned(Window); }
    void WinProcItemClick(TObject* Sender);

    // The pinned-window registry and its keeping.
    const TIntList& TopmostList() const { return FPins->List(); }
    TPinKeeper& Pins() { return *FPins; }
    // The list's lines and the tray submenu's items, made with the window.
    TWindowList& WindowList() { return *FWindowList; }
    // The sign at a window after a toggle from outside the main window.
    const TToggleSign& Sign() const { return FSign; }
    // The balloon that says why a pin did not take; made with the window.
    const TBalloonHint* RefusalHint() const { return FRefusal ? &FRefusal->Balloon() : nullptr; }

  private:
    void LoadLayout();
    void BindEvents();
    void PinStateChanged(TWindowHandle Window, TPinChange Change, TRefusal Refusal);
    // Toggles the window the user has in front or points at.
    void ToggleWindowAt(TWindowHandle Window);
    // Toggles a window from where the list is out of sight (F8, a tray entry, pointing) and shows what the
    // toggle did at the window.
    void ToggleWithSign(TWindowHandle Window);
    // The toggle of a window known not to be the shell's.
    bool ToggleTarget(TWindowHandle Window);
    // Takes up the pins an ended copy left and gives back its see-through windows.
    void TakeUpEarlierRuns();
    static constexpr UINT_PTR EarlierRunsTimerId = 1;

    // The sign at a window after a toggle from outside the main window, and the refusal said during the
    // toggle, which the sign says too.
    TToggleSign FSign;
    std::optional<std::pair<TWindowHandle, TRefusal>> FRefusedInToggle;
    // Tells other copies that this one runs, so that they leave its pins to it.
    Processes::TCopyBeacon FBeacon;
    std::unique_ptr<TPinKeeper> FPins = std::make_unique<TPinKeeper>();
    // The shell's windows, never a target: found when the window is made, by each refresh and by pointing.
    OtherWindows::TShellWindows FShell;
    std::optional<TRefusalNotice> FRefusal;
    std::unique_ptr<TSeeThrough> FSeeThrough = std::make_unique<TSeeThrough>();
    // The list's lines and the tray submenu's items, their refresh and the lines' painting.
    std::unique_ptr<TWindowList> FWindowList;
    // Made once the layout has made the components they work on.
    std::optional<TLineCommands> FLines;
    std::optional<TTray> FTray;
    std::optional<TPointingSession> FPointing;
};

extern TAppForm* AppForm;

// The version text of the running executable's file version; "0.0.0.0" without version information.
String GetAppVersion();
