// The pinned-window registry, the topmost toggle behind every way of pinning, the commands on the selected
// list line and the F8 hot key.
#include "FormApp.h"
#include "ScopeExit.h"
#include "myctrls.h"
#include <algorithm>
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

bool IsTopmost(TWindowHandle Window) {
    return AppForm->TopmostList().IndexOf(HandleToInt64(Window)) >= 0;
}

bool TAppForm::ToggleTopmost(TWindowHandle Window) {
    const int64_t value = HandleToInt64(Window);
    // The band change below waits on the window, and a handler that runs meanwhile may toggle again. Another
    // window's toggle may go ahead; this window's is refused, so the two never interleave.
    if (std::find(FToggling.begin(), FToggling.end(), Window) != FToggling.end())
        return FTopmostList->IndexOf(value) >= 0;
    FToggling.push_back(Window);
    // Toggles that run during the wait end before this one resumes, so this window is always the last entry.
    TScopeExit done([this] { FToggling.pop_back(); });
    // The window manager is asked first and the registry follows only what it did, so a window whose band
    // cannot change (an elevated program's, a closed one, the null handle F8 sees with no foreground window)
    // never reads as pinned. The registry is read again after the wait, since other toggles may have changed
    // it meanwhile.
    if (FTopmostList->IndexOf(value) < 0) {
        if (wm::SetTopmostBand(Window, true) && FTopmostList->IndexOf(value) < 0)
            FTopmostList->Add(value);
    } else if (wm::SetTopmostBand(Window, false) || !wm::IsWindowAlive(Window)) {
        // A closed window cannot be unpinned, but keeping its handle would make its successor read as pinned.
        if (int32_t index = FTopmostList->IndexOf(value); index >= 0)
            FTopmostList->Delete(index);
    }
    return FTopmostList->IndexOf(value) >= 0;
}

void TAppForm::WinProcItemClick(TObject* Sender) {
    auto* item = CheckedCast<TMenuItem>(Sender);
    if (!item)
        throw EInvalidCast();
    ToggleTopmost(HandleFromTag(item->Tag));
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
    ToggleTopmost(wm::ForegroundWindow());
}
