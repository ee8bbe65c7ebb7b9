// The main window's layout, creation, showing and closing, and the version text of its caption.
#include "FormApp.h"
#include "VersionText.h"
#include <vector>

TAppForm* AppForm = nullptr;

namespace {
// The layout at 96 dots per inch, in creation order.
enum class TKind { Label, Button, ListBox };
struct TControlDesc {
    TKind Kind;
    const wchar_t* Name;
    TControlBounds Bounds;
    TAnchors Anchors;
    const wchar_t* Caption;
    int TabOrder; // -1: not focusable
};
const TControlDesc AppFormControls[] = {
    {TKind::Label, L"Label1", {135, 14, 48, 13}, akTop | akRight, L"热键：F8", -1},
    {TKind::Button, L"btnHelp", {8, 8, 75, 25}, akLeft | akTop, L"帮助(&H)", 0},
    {TKind::ListBox, L"lbxProces", {8, 39, 340, 256}, akLeft | akTop | akRight | akBottom, L"", 1},
    {TKind::Button, L"btnTopmost", {273, 8, 75, 25}, akTop | akRight, L"置顶(&T)", 2},
    {TKind::Button, L"btnRefresh", {192, 8, 75, 25}, akTop | akRight, L"刷新(&R)", 3},
};

struct TMenuDesc {
    const wchar_t* Name;
    const wchar_t* Caption;
};
const TMenuDesc TrayMenuItems[] = {
    {L"miWinProcs", L"置顶切换(&W)"},  {L"miRefreshWins", L"刷新窗口(&R)"}, {L"N2", L"-"},
    {L"miShowWin", L"打开主界面(&M)"}, {L"miAbout", L"关于软件(&A)"},       {L"N1", L"-"},
    {L"miExit", L"退出(&X)"},
};
const TMenuDesc ListMenuItems[] = {
    {L"miTopMostProc", L"置顶(&T)"},
    {L"miSwitchToThisWindow", L"前置(&S)"},
    {L"N4", L"-"},
    {L"miCloseProc", L"关闭(&C)"},
    {L"N3", L"-"},
    {L"miRefreshProcs", L"刷新(&R)"},
};

template <class T> T* Find(const TComponent& Owner, const wchar_t* Name) {
    return CheckedCast<T>(Owner.FindComponent(Name));
}
} // namespace

TAppForm::TAppForm(TComponent* AOwner) : TForm(AOwner) {
    LoadLayout();
    BindEvents();
}

TAppForm::~TAppForm() = default;

void TAppForm::LoadLayout() {
    Name = L"AppForm";
    SetCaption(L"Tavrik窗口置顶");
    SetDesignClientSize(356, 303);
    for (const TControlDesc& d : AppFormControls) {
        TWinControl* control = nullptr;
        switch (d.Kind) {
        case TKind::Label:
            control = new TLabel(this, this, d.Bounds, d.Anchors);
            break;
        case TKind::Button:
            control = new TButton(this, this, d.Bounds, d.Anchors);
            break;
        case TKind::ListBox:
            control = new TListBox(this, this, d.Bounds, d.Anchors);
            break;
        }
        control->Name = d.Name;
        control->SetCaption(d.Caption);
        control->TabOrder = d.TabOrder;
    }
    auto addMenu = [this](const wchar_t* menuName, const auto& items) {
        auto* menu = new TPopupMenu(this);
        menu->Name = menuName;
        for (const TMenuDesc& d : items) {
            auto* item = new TMenuItem(this);
            item->Name = d.Name;
            item->Caption = d.Caption;
            menu->Items()->Add(item);
        }
    };
    addMenu(L"pmeuTray", TrayMenuItems);
    addMenu(L"pmeuItems", ListMenuItems);
    trayIcon = new TTrayIcon(this);
    trayIcon->Name = L"trayIcon";
    trayIcon->Hint = L"Tavrik窗口置顶";

    pmeuTray = Find<TPopupMenu>(*this, L"pmeuTray");
    miShowWin = Find<TMenuItem>(*this, L"miShowWin");
    miAbout = Find<TMenuItem>(*this, L"miAbout");
    N1 = Find<TMenuItem>(*this, L"N1");
    miExit = Find<TMenuItem>(*this, L"miExit");
    pmeuItems = Find<TPopupMenu>(*this, L"pmeuItems");
    miTopMostProc = Find<TMenuItem>(*this, L"miTopMostProc");
    miCloseProc = Find<TMenuItem>(*this, L"miCloseProc");
    N3 = Find<TMenuItem>(*this, L"N3");
    miRefreshProcs = Find<TMenuItem>(*this, L"miRefreshProcs");
    btnHelp = Find<TButton>(*this, L"btnHelp");
    lbxProces = Find<TListBox>(*this, L"lbxProces");
    btnTopmost = Find<TButton>(*this, L"btnTopmost");
    btnRefresh = Find<TButton>(*this, L"btnRefresh");
    miWinProcs = Find<TMenuItem>(*this, L"miWinProcs");
    N2 = Find<TMenuItem>(*this, L"N2");
    miRefreshWins = Find<TMenuItem>(*this, L"miRefreshWins");
    miSwitchToThisWindow = Find<TMenuItem>(*this, L"miSwitchToThisWindow");
    N4 = Find<TMenuItem>(*this, L"N4");
    Label1 = Find<TLabel>(*this, L"Label1");
}

void TAppForm::BindEvents() {
    auto bind = [this](void (TAppForm::*handler)(TObject*)) {
        return [this, handler](TObject* Sender) { (this->*handler)(Sender); };
    };
    OnCreate = bind(&TAppForm::FormCreate);
    OnShow = bind(&TAppForm::FormShow);
    OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
    OnResize = bind(&TAppForm::FormResize);
    SetMessageHandler(WM_HOTKEY, [this](TMessage& Message) { WMHotKey(Message); });
    SetMessageHandler(CM_PENDINGREFRESH, [this](TMessage&) { RunPendingRefresh(); });
    pmeuTray->OnClose = pmeuItems->OnClose = [this](TObject*) { PostPendingRefresh(); };
    btnHelp->OnClick = miAbout->OnClick = bind(&TAppForm::btnHelpClick);
    btnRefresh->OnClick = miRefreshWins->OnClick = miRefreshProcs->OnClick = bind(&TAppForm::btnRefreshClick);
    btnTopmost->OnClick = miTopMostProc->OnClick = bind(&TAppForm::btnTopmostClick);
    lbxProces->OnClick = bind(&TAppForm::lbxProcesClick);
    lbxProces->OnDrawItem = [this](TWinControl* Control, int Index, RECT Rect, TOwnerDrawState State) {
        lbxProcesDrawItem(Control, Index, Rect, State);
    };
    lbxProces->PopupMenu = pmeuItems;
    pmeuItems->OnPopup = bind(&TAppForm::pmeuItemsPopup);
    miSwitchToThisWindow->OnClick = bind(&TAppForm::miSwitchToThisWindowClick);
    miCloseProc->OnClick = bind(&TAppForm::miCloseProcClick);
    miShowWin->OnClick = bind(&TAppForm::miShowWinClick);
    miExit->OnClick = bind(&TAppForm::miExitClick);
    trayIcon->PopupMenu = pmeuTray;
    trayIcon->OnDblClick = bind(&TAppForm::trayIconDblClick);
}

void TAppForm::FormCreate(TObject*) {
    SetCaption(Caption() + L" " + GetAppVersion());
    FTopmostList = std::make_unique<TIntList>();
    // String atoms lie in 0xC000-0xFFFF; every copy of the program gets the same atom and so the same id.
    FHotKeyId = int32_t(uint16_t(::GlobalAddAtomW(L"MyHotKey"))) - 0xC000;
    ::RegisterHotKey(Handle(), FHotKeyId, 0, VK_F8);
}

void TAppForm::FormShow(TObject*) {
    btnRefresh->Click();
}

void TAppForm::FormClose(TObject*, TCloseAction&) {
    ::UnregisterHotKey(Handle(), FHotKeyId);
    ::GlobalDeleteAtom(ATOM(FHotKeyId + 0xC000));
}

String GetAppVersion() {
    wchar_t path[MAX_PATH * 4];
    DWORD length = ::GetModuleFileNameW(nullptr, path, DWORD(std::size(path)));
    if (length == 0 || length >= std::size(path))
        return NoVersionText;
    DWORD ignored = 0;
    DWORD size = ::GetFileVersionInfoSizeW(path, &ignored);
    if (size == 0)
        return NoVersionText;
    std::vector<BYTE> buffer(size);
    VS_FIXEDFILEINFO* info = nullptr;
    UINT infoLength = 0;
    // The root block can be missing from a damaged resource; the caption still wants four numbers.
    if (!::GetFileVersionInfoW(path, 0, size, buffer.data()) ||
        !::VerQueryValueW(buffer.data(), L"\\", reinterpret_cast<void**>(&info), &infoLength) || !info ||
        infoLength < sizeof(VS_FIXEDFILEINFO))
        return NoVersionText;
    return FormatVersionText(info->dwFileVersionMS, info->dwFileVersionLS);
}
