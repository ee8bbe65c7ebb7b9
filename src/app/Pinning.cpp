// The pin state as the main window shows it, the commands on the selected list line, unpinning all, pointing
// and the F8 hot key; the registry and the toggle behind every way of pinning are the pin keeper's.
#include "FormApp.h"
#include "ScopeExit.h"
#include "myctrls.h"
#include <optional>
#include <vector>

namespace {
const wchar_t* PinStateCaption(bool Pinned) {
    return Pinned ? L"还原(&T)" : L"置顶(&T)";
}

// The window of the selected line; nothing when no line is selected.
std::optional<TWindowHandle> SelectedWindow(const TListBox& List) {
    int index = List.ItemIndex();
    if (index < 0)
        return std::nullopt;
    auto* item = CheckedCast<TListBoxItem>(List.Object(index));
    // A line without its entry is the same programming error as a line with a foreign one.
    if (!item)
        throw EInvalidCast();
    return item->WindowHandle();
}
} // namespace

bool TAppForm::ToggleTopmost(TWindowHandle Window) {
    // Every way of pinning passes here (F8 with the desktop in front after Win+D, a pick on the taskbar), and
    // the shell is never a target: the registry is left as it is.
    if (WindowManager::IsShell(Window))
        return IsTopmost(Window);
    // Windows would refuse the band anyway; the line has its answer already, asked when it was painted.
    // The registry is asked last: for another process's window that is a question to the window server, and
    // F8's way to the band is the one a user times.
    if (const int line = FWindowList->LineOf(Window);
        line >= 0 && FWindowList->LineElevated(line) && !IsTopmost(Window)) {
        PinStateChanged(Window, TPinChange::Refused, TRefusal::AccessDenied);
        return false;
    }
    return FPins->Toggle(Window);
}

void TAppForm::WinProcItemClick(TObject* Sender) {
    auto* item = CheckedCast<TMenuItem>(Sender);
    if (!item)
        throw EInvalidCast();
    ToggleTopmost(HandleFromTag(item->Tag));
}

void TAppForm::ShowPinChange(TWindowHandle Window, TPinChange Change, TRefusal Refusal) {
    // The line's pin mark follows the registry whatever changed it.
    if (const int line = FWindowList->LineOf(Window); line >= 0)
        lbxProces->InvalidateLine(line);
    // A toggle's caller sets the captions it owns (the pin button's after a press, none after F8 or the
    // tray); a pin the keeping dropped, or the window refused, leaves the button offering to pin again.
    if (Change == TPinChange::Toggled)
        return;
    const int selected = lbxProces->ItemIndex();
    if (selected >= 0 && selected == FWindowList->LineOf(Window))
        btnTopmost->SetCaption(PinStateCaption(false));
    if (Change == TPinChange::Refused)
        SayPinRefused(Refusal);
}

void TAppForm::SayPinRefused(TRefusal Refusal) {
    ::MessageBeep(MB_ICONWARNING);
    const wchar_t* title = L"无法置顶";
    const wchar_t* text = Refusal == TRefusal::AccessDenied
                              ? L"该窗口的程序以管理员身份运行，本程序无权移动它。"
                              : L"该窗口没有接受置顶，可能是它的程序不允许。";
    if (Visible()) {
        if (FRefusalHint)
            FRefusalHint->ShowWarning(btnTopmost->Handle(), title, text);
    } else if (trayIcon && trayIcon->Visible()) {
        trayIcon->ShowWarning(title, text);
    }
}

void TAppForm::PinStateChanged(TWindowHandle Window, TPinChange Change, TRefusal Refusal) {
    ShowPinChange(Window, Change, Refusal);
    // A window no longer pinned, by whatever route, gets its own transparency back. Last: giving it back
    // asks the window, and handlers of ours may run meanwhile.
    if (!IsTopmost(Window))
        FSeeThrough->Restore(Window);
}

void TAppForm::ShowSelectedPinState() {
    if (std::optional<TWindowHandle> window = SelectedWindow(*lbxProces))
        btnTopmost->SetCaption(PinStateCaption(IsTopmost(*window)));
}

void TAppForm::btnTopmostClick(TObject*) {
    ToggleSelected();
}

void TAppForm::ToggleSelected() {
    std::optional<TWindowHandle> window = SelectedWindow(*lbxProces);
    if (!window)
        return;
    const bool pinned = ToggleTopmost(*window);
    // The toggle waits on the window, and the selection may have moved meanwhile: the caption is for the line
    // selected now.
    if (std::optional<TWindowHandle> selected = SelectedWindow(*lbxProces))
        btnTopmost->SetCaption(PinStateCaption(*selected == *window ? pinned : IsTopmost(*selected)));
}

void TAppForm::lbxProcesClick(TObject*) {
    ShowSelectedPinState();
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

void TAppForm::pmeuItemsPopup(TObject*) {
    const std::optional<TWindowHandle> window = SelectedWindow(*lbxProces);
    if (window)
        miTopMostProc->Caption = PinStateCaption(IsTopmost(*window));
    // Only a pinned window turns see-through, so the pin that holds it above the rest is what the user sees
    // through; a window that paints its own transparency is never touched.
    const bool seeThrough = window && IsTopmost(*window) && FSeeThrough->CanChange(*window);
    miOpacityProc->Enabled = seeThrough;
    const int level = window ? FSeeThrough->Level(*window) : 100;
    for (int i = 0; i < miOpacityProc->Count(); ++i)
        miOpacityProc->Items(i)->Checked = seeThrough && miOpacityProc->Items(i)->Tag == level;
    miRestoreAllProcs->Enabled = TopmostList().Count() > 0;
}

void TAppForm::pmeuTrayPopup(TObject*) {
    // The registry as it is when the menu opens: pins may have come or gone since the refresh.
    for (int i = 0; i < miWinProcs->Count(); ++i) {
        TMenuItem* item = miWinProcs->Items(i);
        item->Checked = IsTopmost(HandleFromTag(item->Tag));
    }
    miRestoreAllWins->Enabled = TopmostList().Count() > 0;
}

void TAppForm::miRestoreAllClick(TObject*) {
    UnpinAll();
}

void TAppForm::UnpinAll() {
    FPins->UnpinAll();
    ShowSelectedPinState();
}

void TAppForm::miOpacityClick(TObject* Sender) {
    auto* item = CheckedCast<TMenuItem>(Sender);
    if (!item)
        throw EInvalidCast();
    SetSelectedOpacity(int(item->Tag));
}

void TAppForm::SetSelectedOpacity(int Percent) {
    std::optional<TWindowHandle> window = SelectedWindow(*lbxProces);
    if (window && IsTopmost(*window))
        FSeeThrough->Set(*window, Percent);
}

void TAppForm::miPickClick(TObject*) {
    StartPicking();
}

void TAppForm::StartPicking(UINT TimeoutMs) {
    pickWindow->Start(L"PINCURSOR", TimeoutMs);
}

void TAppForm::pickWindowPick(TObject*, POINT Point) {
    TogglePinAt(Point);
}

void TAppForm::TogglePinAt(POINT Point) {
    // The picker's window is gone by now, so the window found is the one the user saw under the pointer.
    const HWND window = ::WindowFromPoint(Point);
    const HWND root = window ? ::GetAncestor(window, GA_ROOT) : nullptr;
    DWORD processId = 0;
    if (!root || root == ::GetDesktopWindow() || !::GetWindowThreadProcessId(root, &processId) ||
        processId == ::GetCurrentProcessId())
        return;
    // The shell is left out by the toggle itself, as for every way of pinning.
    ToggleTopmost(HandleFromWnd(root));
    ShowSelectedPinState();
}

void TAppForm::lbxProcesMouseMove(TObject*, int X, int Y) {
    const int line = lbxProces->ItemAtPos(X, Y);
    // Only a cut title is offered whole: a tip that repeats what the line shows would be noise.
    lbxProces->SetHint(line >= 0 && FWindowList->TitleCut(line) ? lbxProces->Text(line) : String());
}

void TAppForm::miSwitchToThisWindowClick(TObject*) {
    BringSelectedToFront();
}

void TAppForm::BringSelectedToFront() {
    std::optional<TWindowHandle> window = SelectedWindow(*lbxProces);
    if (!window)
        return;
    // A pinned window shows above the main window anyway; an unpinned one could end up beneath a maximised
    // main window, so that one is restored first.
    if (!IsTopmost(*window))
        Restore();
    WindowManager::ShowAndRaise(*window, SW_SHOWNORMAL);
    WindowManager::SetForeground(*window);
    WindowManager::SetActive(*window);
}

void TAppForm::miCloseProcClick(TObject*) {
    CloseSelected();
}

void TAppForm::CloseSelected() {
    std::optional<TWindowHandle> window = SelectedWindow(*lbxProces);
    if (!window)
        return;
    // The request is only queued: a window that asks to save, or refuses, stays open, yet its line goes now.
    WindowManager::RequestClose(*window);
    lbxProces->Delete(lbxProces->ItemIndex());
}

void TAppForm::hotKeyPress(TObject*) {
    ToggleTopmost(WindowManager::ForegroundWindow());
}
