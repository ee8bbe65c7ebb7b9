// The pin state as the main window shows it, the commands on the selected list line and the F8 hot key; the
// registry and the toggle behind every way of pinning are the pin keeper's.
#include "FormApp.h"
#include "ScopeExit.h"
#include "myctrls.h"
#include <optional>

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

void TAppForm::WinProcItemClick(TObject* Sender) {
    auto* item = CheckedCast<TMenuItem>(Sender);
    if (!item)
        throw EInvalidCast();
    ToggleTopmost(HandleFromTag(item->Tag));
}

void TAppForm::PinStateChanged(TWindowHandle Window, TPinChange Change, TRefusal Refusal) {
    // The line's pin mark follows the registry whatever changed it.
    if (const int line = LineOf(Window); line >= 0)
        lbxProces->InvalidateLine(line);
    // A toggle's caller sets the captions it owns (the pin button's after a press, none after F8 or the
    // tray); a pin the keeping dropped, or the window refused, leaves the button offering to pin again.
    if (Change == TPinChange::Toggled)
        return;
    const int selected = lbxProces->ItemIndex();
    if (selected >= 0 && selected == LineOf(Window))
        btnTopmost->SetCaption(PinStateCaption(false));
    if (Change == TPinChange::Refused)
        SayPinRefused(Refusal);
}

void TAppForm::SayPinRefused(TRefusal Refusal) {
    ::MessageBeep(MB_ICONWARNING);
    if (!Visible() || !FRefusalHint)
        return;
    FRefusalHint->ShowWarning(btnTopmost->Handle(), L"无法置顶",
                              Refusal == TRefusal::AccessDenied
                                  ? L"该窗口的程序以管理员身份运行，本程序无权移动它。"
                                  : L"该窗口没有接受置顶，可能是它的程序不允许。");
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
    if (std::optional<TWindowHandle> window = SelectedWindow(*lbxProces))
        btnTopmost->SetCaption(PinStateCaption(IsTopmost(*window)));
}

void TAppForm::pmeuItemsPopup(TObject*) {
    if (std::optional<TWindowHandle> window = SelectedWindow(*lbxProces))
        miTopMostProc->Caption = PinStateCaption(IsTopmost(*window));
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
    wm::ShowAndRaise(*window, SW_SHOWNORMAL);
    wm::SetForeground(*window);
    wm::SetActive(*window);
}

void TAppForm::miCloseProcClick(TObject*) {
    CloseSelected();
}

void TAppForm::CloseSelected() {
    std::optional<TWindowHandle> window = SelectedWindow(*lbxProces);
    if (!window)
        return;
    // The request is only queued: a window that asks to save, or refuses, stays open, yet its line goes now.
    wm::RequestClose(*window);
    lbxProces->Delete(lbxProces->ItemIndex());
}

void TAppForm::WMHotKey(TMessage& Message) {
    // Only the key and its modifiers decide; the identifier in wParam is not compared, since every copy of
    // the program derives the same one from the shared atom.
    if (LOWORD(Message.LParam) != 0 || HIWORD(Message.LParam) != VK_F8)
        return;
    // The keyboard's auto-repeat while F8 is held down (which Wine sends despite MOD_NOREPEAT) would toggle
    // the window again and again: a press toggles once, and what comes before the key's release is a repeat
    // of it. A press handled after its release drops the repeats that queued up behind it.
    if (FHotKeyHeld)
        return;
    // The toggle first: F8's way to the band is the one a user times. Its wait lets sent messages in, never
    // the posted repeats, which the release watch below deals with.
    ToggleTopmost(wm::ForegroundWindow());
    // Watched before the key is read, so that a release between the two is not missed.
    const bool watching = FHotKeyRelease.Start(Handle(), VK_F8, CM_HOTKEYRELEASED);
    if (watching && (::GetAsyncKeyState(VK_F8) & 0x8000)) {
        FHotKeyHeld = true;
    } else {
        FHotKeyRelease.Stop();
        DropQueuedHotKeys();
    }
}

void TAppForm::HotKeyReleased() {
    FHotKeyHeld = false;
    FHotKeyRelease.Stop();
}

void TAppForm::DropQueuedHotKeys() {
    // F8 is the form's only hot key.
    MSG repeat;
    while (::PeekMessageW(&repeat, Handle(), WM_HOTKEY, WM_HOTKEY, PM_REMOVE | PM_NOYIELD)) {
    }
}
