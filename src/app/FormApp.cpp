// The main window: its layout, its collaborators made and wired, the thin handlers, the toggle behind every
// way of pinning, and the version text of its caption.
#include "FormApp.h"
#include "myctrls.h"
#include "DebugTrace.h"
#include "HelpText.h"
#include "VersionText.h"
#include "WindowCatalogue.h"

TAppForm* AppForm = nullptr;

namespace {
using THandler = void (TAppForm::*)(TObject*);

// The menu item a click handler was called for: only menu items call these handlers, and never without one.
TMenuItem& ChosenItem(TObject* Sender) {
    auto* item = CheckedCast<TMenuItem>(Sender);
    if (!item)
        throw EInvalidCast();
    return *item;
}

// A handler of the form as an event; null stays null.
TNotifyEvent Bind(TAppForm& Form, THandler Handler) {
    if (!Handler)
        return nullptr;
    return [&Form, Handler](TObject* Sender) { (Form.*Handler)(Sender); };
}

// The layout at 96 dots per inch, in creation order. Each row names the field it fills and the click handler
// it binds, so a control is one row and a misspelt field does not compile.
struct TControlRow {
    TChildControl* (*Create)(TAppForm& Form, const TControlRow& Row);
    const wchar_t* Name;
    TControlBounds Bounds;
    TAnchors Anchors;
    const wchar_t* Caption;
    int TabOrder; // -1: not focusable
    THandler OnClick;
};

template <class T, T* TAppForm::*Field> TChildControl* Create(TAppForm& Form, const TControlRow& Row) {
    auto* control = new T(&Form, &Form, Row.Bounds, Row.Anchors);
    Form.*Field = control;
    if constexpr (requires { control->OnClick; })
        control->OnClick = Bind(Form, Row.OnClick);
    return control;
}

// The field and its name, written once.
#define KESTROW_FIELD(Type, Field) Create<Type, &TAppForm::Field>, L## #Field

// clang-format off
const TControlRow AppFormControls[] = {
    {KESTROW_FIELD(TLabel, Label1),       {135, 14, 48, 13},  akTop | akRight,                    L"热键：F8", -1, nullptr},
    {KESTROW_FIELD(TButton, btnHelp),     {8, 8, 75, 25},     akLeft | akTop,                     L"帮助(&H)", 0, &TAppForm::btnHelpClick},
    {KESTROW_FIELD(TListBox, lbxProces),  {8, 39, 340, 256},  akLeft | akTop | akRight | akBottom, L"",        1, &TAppForm::lbxProcesClick},
    {KESTROW_FIELD(TButton, btnTopmost),  {273, 8, 75, 25},   akTop | akRight,                    L"置顶(&T)", 2, &TAppForm::btnTopmostClick},
    {KESTROW_FIELD(TButton, btnRefresh),  {192, 8, 75, 25},   akTop | akRight,                    L"刷新(&R)", 3, &TAppForm::btnRefreshClick},
};
// clang-format on
// The label's place when it says that F8 is taken: the same right edge and line, room for the longer text.
constexpr TControlBounds HotKeyUnavailableBounds{95, 14, 88, 13};

struct TMenuRow {
    TMenuItem* TAppForm::*Field;
    const wchar_t* Name;
    const wchar_t* Caption; // "-": a separator
    THandler OnClick;
};
#define KESTROW_ITEM(Field) &TAppForm::Field, L## #Field

const TMenuRow TrayMenuItems[] = {
    {KESTROW_ITEM(miWinProcs), L"置顶切换(&W)", nullptr},
    {KESTROW_ITEM(miPickWin), L"点选置顶(&P)", &TAppForm::miPickClick},
    {KESTROW_ITEM(miRestoreAllWins), L"全部还原(&U)", &TAppForm::miRestoreAllClick},
    {KESTROW_ITEM(miRefreshWins), L"刷新窗口(&R)", &TAppForm::btnRefreshClick},
    {KESTROW_ITEM(N2), L"-", nullptr},
    {KESTROW_ITEM(miShowWin), L"打开主界面(&M)", &TAppForm::miShowWinClick},
    {KESTROW_ITEM(miAbout), L"关于软件(&A)", &TAppForm::btnHelpClick},
    {KESTROW_ITEM(N1), L"-", nullptr},
    {KESTROW_ITEM(miExit), L"退出(&X)", &TAppForm::miExitClick},
};
const TMenuRow ListMenuItems[] = {
    {KESTROW_ITEM(miTopMostProc), L"置顶(&T)", &TAppForm::btnTopmostClick},
    {KESTROW_ITEM(miOpacityProc), L"透明度(&O)", nullptr},
    {KESTROW_ITEM(miSwitchToThisWindow), L"前置(&S)", &TAppForm::miSwitchToThisWindowClick},
    {KESTROW_ITEM(N5), L"-", nullptr},
    {KESTROW_ITEM(miPickProc), L"点选置顶(&P)", &TAppForm::miPickClick},
    {KESTROW_ITEM(miRestoreAllProcs), L"全部还原(&U)", &TAppForm::miRestoreAllClick},
    {KESTROW_ITEM(N4), L"-", nullptr},
    {KESTROW_ITEM(miCloseProc), L"关闭(&C)", &TAppForm::miCloseProcClick},
    {KESTROW_ITEM(N3), L"-", nullptr},
    {KESTROW_ITEM(miRefreshProcs), L"刷新(&R)", &TAppForm::btnRefreshClick},
};
#undef KESTROW_FIELD
#undef KESTROW_ITEM
} // namespace

TAppForm::TAppForm(TComponent* AOwner) : TForm(AOwner) {
    LoadLayout();
    FShell.Find();
    FWindowList = std::make_unique<TWindowList>(
        TWindowList::TParts{*this, *lbxProces, *miWinProcs, *pmeuTray, *pmeuItems, FShell});
    FLines.emplace(TLineCommands::TParts{*this, *lbxProces, *FWindowList, *btnTopmost, *miTopMostProc,
                                         *miOpacityProc, *miRestoreAllProcs, *FSeeThrough, *FPins});
    FTray.emplace(TTray::TParts{*this, *trayIcon, *miWinProcs, *miRestoreAllWins, *FPins});
    FPointing.emplace(*pickWindow);
    BindEvents();
}

TAppForm::~TAppForm() {
    // From here on a refusal is not said, and the window has nowhere to go when minimised: both would reach
    // the tray icon.
    FRefusal.reset();
    FTray.reset();
    // The tray icon goes first, while the form is whole: its removal waits on the shell, and whatever other
    // threads send meanwhile still finds every handler's state.
    delete trayIcon;
    trayIcon = nullptr;
    // Pins outlive the program, but a window's transparency is given back. While the form is whole, for the
    // same reason: the wait lets in what other threads send.
    FSeeThrough->GiveAllBack(TSeeThrough::GiveBackMs);
}

void TAppForm::LoadLayout() {
    Name = L"AppForm";
    SetCaption(L"Tavrik窗口置顶");
    SetDesignClientSize(356, 303);
    for (const TControlRow& row : AppFormControls) {
        TChildControl* control = row.Create(*this, row);
        control->Name = row.Name;
        control->SetCaption(row.Caption);
        control->TabOrder = row.TabOrder;
    }
    auto addMenu = [this](TPopupMenu*& Menu, const wchar_t* MenuName, const auto& Rows) {
        Menu = new TPopupMenu(this);
        Menu->Name = MenuName;
        for (const TMenuRow& row : Rows) {
            TMenuItem* item = Menu->Items()->Add(std::make_unique<TMenuItem>());
            this->*row.Field = item;
            item->Name = row.Name;
            item->Caption = row.Caption;
            item->OnClick = Bind(*this, row.OnClick);
        }
    };
    addMenu(pmeuTray, L"pmeuTray", TrayMenuItems);
    addMenu(pmeuItems, L"pmeuItems", ListMenuItems);
    for (const int level : TSeeThrough::Levels) {
        auto item = std::make_unique<TMenuItem>();
        // Two or three digits by hand: the library's number formatting brings the wide printf family along.
        item->Caption = level >= 100 ? String(L"100%")
                                     : String{wchar_t(L'0' + level / 10), wchar_t(L'0' + level % 10), L'%'};
        item->Tag = level;
        item->RadioItem = true;
        item->OnClick = Bind(*this, &TAppForm::miOpacityClick);
        miOpacityProc->Add(std::move(item));
    }
    pickWindow = new TWindowPicker(this);
    pickWindow->Name = L"pickWindow";
    hotKey = new TKeyPress(this);
    hotKey->Name = L"hotKey";
    trayIcon = new TTrayIcon(this);
    trayIcon->Name = L"trayIcon";
    trayIcon->Hint = L"Tavrik窗口置顶";
    if (Application)
        trayIcon->Icon = Application->SmallIcon() ? Application->SmallIcon() : Application->Icon();
}

void TAppForm::BindEvents() {
    auto bind = [this](THandler Handler) { return Bind(*this, Handler); };
    OnCreate = bind(&TAppForm::FormCreate);
    OnShow = bind(&TAppForm::FormShow);
    OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
    OnResize = bind(&TAppForm::FormResize);
    SetMessageHandler(TWindowList::CM_PENDINGREFRESH, [this](TMessage&) { FWindowList->RunPending(); });
    // The question only asks: the user or another program may still cancel the sign-out, and the session
    // then goes on as it was.
    SetMessageHandler(WM_QUERYENDSESSION, [](TMessage& Message) { Message.Result = TRUE; });
    // The start's one look at what earlier runs left, once the loop is idle.
    SetMessageHandler(WM_TIMER, [this](TMessage& Message) {
        if (Message.WParam != EarlierRunsTimerId)
            return;
        ::KillTimer(Handle(), EarlierRunsTimerId);
        TakeUpEarlierRuns();
    });
    // The session's end ends the program without its destructors once this returns: the windows get their
    // own state back first. An installer's restart manager (ENDSESSION_CLOSEAPP) waits for the program to
    // end, as a close of its main window ends it.
    SetMessageHandler(WM_ENDSESSION, [this](TMessage& Message) {
        if (!Message.WParam)
            return;
        FSeeThrough->GiveAllBack(TSeeThrough::GiveBackMs);
        if ((Message.LParam & ENDSESSION_CLOSEAPP) != 0)
            ::PostMessageW(Handle(), WM_CLOSE, 0, 0);
    });
    lbxProces->OnDrawItem = [this](TWinControl* Control, int Index, RECT Rect, TOwnerDrawState State) {
        lbxProcesDrawItem(Control, Index, Rect, State);
    };
    FWindowList->IsPinned = [this](TWindowHandle Window) { return IsTopmost(Window); };
    // A copy that ended while this one runs left pins on listed windows: taken up as they are listed, so
    // that each line offers what its press will do.
    FWindowList->OnListed = [this] {
        std::vector<TWindowHandle> windows;
        windows.reserve(size_t(lbxProces->Count()));
        for (int i = 0; i < lbxProces->Count(); ++i)
            if (const TListBoxItem* entry = FWindowList->LineEntry(i))
                windows.push_back(entry->WindowHandle());
        FPins->LookAtAll(windows);
    };
    FWindowList->OnItemClick = bind(&TAppForm::WinProcItemClick);
    lbxProces->PopupMenu = pmeuItems;
    pmeuItems->OnPopup = bind(&TAppForm::pmeuItemsPopup);
    pmeuTray->OnPopup = bind(&TAppForm::pmeuTrayPopup);
    lbxProces->OnDblClick = bind(&TAppForm::lbxProcesDblClick);
    lbxProces->OnKeyDown = [this](TObject* Sender, WORD& Key) { lbxProcesKeyDown(Sender, Key); };
    lbxProces->OnMouseMove = [this](TObject* Sender, int X, int Y) { lbxProcesMouseMove(Sender, X, Y); };
    hotKey->OnPress = bind(&TAppForm::hotKeyPress);
    pickWindow->OnPick = [this](TObject* Sender, POINT Point) { pickWindowPick(Sender, Point); };
    pickWindow->OnEnd = bind(&TAppForm::pickWindowEnd);
    pmeuTray->OnClose = pmeuItems->OnClose = [this](TObject*) { FWindowList->PostPending(); };
    trayIcon->PopupMenu = pmeuTray;
    trayIcon->OnDblClick = bind(&TAppForm::trayIconDblClick);
    trayIcon->OnTaken = [this](TObject*) {
        if (FTray)
            FTray->IconTaken();
    };
}

void TAppForm::FormCreate(TObject*) {
    SetCaption(Caption() + L" " + GetAppVersion());
    FPins->OnChange = [this](TWindowHandle Window, TPinChange Change, TRefusal Refusal) {
        PinStateChanged(Window, Change, Refusal);
    };
    FRefusal.emplace(*this, *btnTopmost, *trayIcon);
    // What an earlier run left is looked at once the message loop has nothing more pressing: an F8 pressed
    // as the program starts is served first (a toggle takes up an ended copy's pin by itself).
    if (!::SetTimer(Handle(), EarlierRunsTimerId, 0, nullptr))
        TakeUpEarlierRuns();
    // Every copy of the program gets the same atom and so the same id. A held key toggles once: the key
    // press raises one event per press, whatever repeats the system sends.
    hotKey->Register(L"MyHotKey", VK_F8);
    if (!hotKey->Registered()) {
        DebugTrace(L"F8 is not available as a hot key", hotKey->Error());
        // Wider to the left, where the label has room; its right edge stays by the buttons.
        Label1->SetDesignBounds(HotKeyUnavailableBounds);
        Label1->SetCaption(L"热键：F8 不可用");
    }
}

void TAppForm::TakeUpEarlierRuns() {
    // What an earlier run left pinned or see-through when it ended (closed, ended from Task Manager, a
    // crash, a lost session): its pins are taken up, its transparency given back. One enumeration for both.
    const std::vector<TWindowHandle> windows = TopLevelWindows();
    FPins->TakeUpEarlierPins(windows);
    // The list may have a line selected already, its caption set before the pins were taken up (the look at
    // the selected line does no harm: it was taken up just now, or it is left as it is).
    FLines->ShowSelectedPinState();
    FSeeThrough->GiveBackOrphans(windows);
}

void TAppForm::FormShow(TObject*) {
    RefreshWindows(TRefreshFor::Showing);
}

void TAppForm::RefreshWindows(TRefreshFor Reason) {
    FWindowList->Refresh(Reason);
}

void TAppForm::btnRefreshClick(TObject*) {
    RefreshWindows();
}

void TAppForm::lbxProcesDrawItem(TWinControl*, int Index, RECT Rect, TOwnerDrawState) {
    FWindowList->DrawLine(Index, Rect);
}

void TAppForm::FormClose(TObject*, TCloseAction&) {
    hotKey->Release();
}

void TAppForm::FormResize(TObject*) {
    // Without its tray (the form is being destroyed) the window has nowhere to go.
    if (FTray)
        FTray->MainWindowResized();
}

bool TAppForm::ToggleTopmost(TWindowHandle Window) {
    // Every way of pinning passes here. The shell is never a target (F8 with the desktop in front after
    // Win+D, a pick on the taskbar): the registry is left as it is.
    if (FShell.Contains(Window))
        return IsTopmost(Window);
    return ToggleTarget(Window);
}

bool TAppForm::ToggleTarget(TWindowHandle Window) {
    // Windows would refuse the band anyway for a line that shows the shield, asked when it was painted.
    const int line = FWindowList->LineOf(Window);
    return FPins->Toggle(Window, line >= 0 && FWindowList->LineElevated(line));
}

void TAppForm::ToggleWindowAt(TWindowHandle Window) {
    // A window in the registry passed the look below when it was pinned: its unpin asks nothing more.
    if (FPins->List().IndexOf(HandleToInt64(Window)) >= 0) {
        ToggleWithSign(Window);
        return;
    }
    // One look tells the shell from the rest. A window hung for seconds is shown by the system's stand-in,
    // another program's window: what the user points at, or has in front, is the hung window behind it.
    switch (FShell.KindOf(Window)) {
    case OtherWindows::TShellWindows::TKind::Shell:
        return;
    case OtherWindows::TShellWindows::TKind::StandIn:
        if (const TWindowHandle hung = OtherWindows::HungWindowBehind(Window)) {
            ToggleWithSign(hung);
        } else {
            // Nothing was asked of the registry: only the user is told.
            if (FRefusal)
                FRefusal->Say(TRefusal::NotAnswering);
            FSign.Show(Window, TToggleSign::TSays::Refused, TRefusalNotice::Words(TRefusal::NotAnswering));
        }
        return;
    case OtherWindows::TShellWindows::TKind::Other:
        ToggleWithSign(Window);
        return;
    }
}

void TAppForm::ToggleWithSign(TWindowHandle Window) {
    FRefusedInToggle.reset();
    const bool pinned = ToggleTarget(Window);
    // After the toggle, which is what the user waits for; its handlers ran meanwhile and may have refused.
    if (FRefusedInToggle && FRefusedInToggle->first == Window)
        FSign.Show(Window, TToggleSign::TSays::Refused, TRefusalNotice::Words(FRefusedInToggle->second));
    else
        FSign.Show(Window, pinned ? TToggleSign::TSays::Pinned : TToggleSign::TSays::Unpinned);
    FRefusedInToggle.reset();
}

void TAppForm::PinStateChanged(TWindowHandle Window, TPinChange Change, TRefusal Refusal) {
    if (Change == TPinChange::Refused)
        FRefusedInToggle.emplace(Window, Refusal);
    FLines->ShowPinChange(Window, Change);
    if (Change == TPinChange::Refused && FRefusal)
        FRefusal->Say(Refusal);
    // A window no longer pinned, by whatever route, gets its own transparency back: handed to the see-through
    // unit's thread, which asks the window, so nothing here waits on it.
    if (!IsTopmost(Window))
        FSeeThrough->Restore(Window);
}

void TAppForm::WinProcItemClick(TObject* Sender) {
    const TWindowHandle window = HandleFromTag(ChosenItem(Sender).Tag);
    if (!FShell.Contains(window))
        ToggleWithSign(window);
}

void TAppForm::hotKeyPress(TObject*) {
    ToggleWindowAt(OtherWindows::ForegroundWindow());
}

void TAppForm::btnTopmostClick(TObject*) {
    ToggleSelected();
}

void TAppForm::lbxProcesClick(TObject*) {
    FLines->ShowSelectedPinState();
}

void TAppForm::lbxProcesDblClick(TObject*) {
    ToggleSelected();
}

void TAppForm::lbxProcesKeyDown(TObject*, WORD& Key) {
    if (Key != VK_RETURN)
        return;
    ToggleSelected();
    Key = 0;
}

void TAppForm::lbxProcesMouseMove(TObject*, int X, int Y) {
    const int line = lbxProces->ItemAtPos(X, Y);
    // Only a cut title is offered whole: a tip that repeats what the line shows would be noise.
    lbxProces->SetHint(line >= 0 && FWindowList->TitleCut(line) ? lbxProces->Text(line) : String());
}

void TAppForm::pmeuItemsPopup(TObject*) {
    FLines->MenuOpening();
}

void TAppForm::pmeuTrayPopup(TObject*) {
    FTray->MenuOpening();
}

void TAppForm::miRestoreAllClick(TObject*) {
    UnpinAll();
}

void TAppForm::miOpacityClick(TObject* Sender) {
    SetSelectedOpacity(int(ChosenItem(Sender).Tag));
}

void TAppForm::miPickClick(TObject*) {
    StartPicking();
}

void TAppForm::pickWindowPick(TObject*, POINT Point) {
    FShell.Find();
    if (const std::optional<TWindowHandle> window = TPointingSession::TargetAt(Point, FShell)) {
        ToggleWindowAt(*window);
        FLines->ShowSelectedPinState();
    }
}

void TAppForm::pickWindowEnd(TObject*) {
    FPins->HoldPutBacks(false);
}

void TAppForm::StartPicking(UINT TimeoutMs) {
    // A pinned window put back while pointing would rise above the picker's window and take the click.
    FPins->HoldPutBacks(true);
    if (!FPointing->Start(TimeoutMs))
        FPins->HoldPutBacks(false);
}

void TAppForm::miSwitchToThisWindowClick(TObject*) {
    BringSelectedToFront();
}

void TAppForm::miCloseProcClick(TObject*) {
    CloseSelected();
}

void TAppForm::miShowWinClick(TObject*) {
    RestoreFromTray();
}

void TAppForm::trayIconDblClick(TObject*) {
    RestoreFromTray();
}

void TAppForm::miExitClick(TObject*) {
    Close();
}

void TAppForm::btnHelpClick(TObject*) {
    ShowHelp();
}

void TAppForm::ToggleSelected() {
    if (const std::optional<TWindowHandle> window = FLines->Selected()) {
        ToggleTopmost(*window);
        FLines->ShowSelectedPinState();
    }
}

void TAppForm::UnpinAll() {
    FPins->UnpinAll();
    FLines->ShowSelectedPinState();
}

void TAppForm::ShowHelp() {
    // No owner: the box must not disable the main window, and it stands alone while the window is in the
    // tray. Its loop runs any handler of ours until it is dismissed; nothing is held across it.
    ::MessageBoxW(nullptr, ExpandLineBreaks(HelpText).c_str(), HelpTitle, MB_ICONINFORMATION);
}

String GetAppVersion() {
    // The executable's own version resource, read where it lies: the version library would cost a library
    // load at every start for four numbers.
    HMODULE self = ::GetModuleHandleW(nullptr);
    HRSRC resource = ::FindResourceW(self, MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
    HGLOBAL loaded = resource ? ::LoadResource(self, resource) : nullptr;
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    uint32_t versionMS = 0, versionLS = 0;
    if (!data || !FileVersionFromResource(static_cast<const uint8_t*>(data), ::SizeofResource(self, resource),
                                          versionMS, versionLS))
        return NoVersionText;
    return FormatVersionText(versionMS, versionLS);
}
