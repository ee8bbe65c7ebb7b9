// The commands on the window of the list's selected line, and the pin captions.
#include "LineCommands.h"
#include "OtherWindows.h"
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

std::optional<TWindowHandle> TLineCommands::Selected() const {
    return SelectedWindow(FParts.Lines);
}

void TLineCommands::BringSelectedToFront() {
    std::optional<TWindowHandle> window = SelectedWindow(FParts.Lines);
    if (!window)
        return;
    // A pinned window shows above the main window anyway; an unpinned one could end up beneath a maximised
    // main window, so that one is restored first.
    if (!FParts.Pins.IsPinned(*window))
        FParts.MainWindow.Restore();
    OtherWindows::ShowAndRaise(*window, SW_SHOWNORMAL);
    OtherWindows::SetForeground(*window);
    OtherWindows::SetActive(*window);
}

void TLineCommands::CloseSelected() {
    std::optional<TWindowHandle> window = SelectedWindow(FParts.Lines);
    if (!window)
        return;
    // The request is only queued: a window that asks to save, or refuses, stays open, yet its line goes now.
    OtherWindows::RequestClose(*window);
    FParts.Lines.Delete(FParts.Lines.ItemIndex());
}

void TLineCommands::SetSelectedOpacity(int Percent) {
    std::optional<TWindowHandle> window = SelectedWindow(FParts.Lines);
    if (window && FParts.Pins.IsPinned(*window))
        FParts.SeeThrough.Set(*window, Percent);
}

void TLineCommands::ShowSelectedPinState() {
    if (std::optional<TWindowHandle> window = SelectedWindow(FParts.Lines)) {
        // What the button offers is what its press will do: an ended copy's pin is taken up first.
        FParts.Pins.LookAt(*window);
        FParts.PinButton.SetCaption(PinStateCaption(FParts.Pins.IsPinned(*window)));
    }
}

void TLineCommands::MenuOpening() {
    const std::optional<TWindowHandle> window = SelectedWindow(FParts.Lines);
    if (window) {
        FParts.Pins.LookAt(*window);
        FParts.PinItem.Caption = PinStateCaption(FParts.Pins.IsPinned(*window));
    }
    // Only a pinned window turns see-through, so the pin that holds it above the rest is what the user sees
    // through; a window that paints its own transparency is never touched.
    const bool seeThrough = window && FParts.Pins.IsPinned(*window) && FParts.SeeThrough.CanChange(*window);
    FParts.OpacityItem.Enabled = seeThrough;
    const int level = window ? FParts.SeeThrough.Level(*window) : 100;
    for (int i = 0; i < FParts.OpacityItem.Count(); ++i)
        FParts.OpacityItem.Items(i)->Checked = seeThrough && FParts.OpacityItem.Items(i)->Tag == level;
    FParts.UnpinAllItem.Enabled = FParts.Pins.CanUnpinAll();
}

void TLineCommands::ShowPinChange(TWindowHandle Window, TPinChange Change) {
    // The line's pin mark follows the registry whatever changed it.
    const int line = FParts.List.LineOf(Window);
    if (line >= 0)
        FParts.Lines.InvalidateLine(line);
    // A toggle's caller sets the captions it owns (the pin button's after a press, none after F8 or the
    // tray).
    if (Change == TPinChange::Toggled)
        return;
    if (line >= 0 && FParts.Lines.ItemIndex() == line)
        FParts.PinButton.SetCaption(PinStateCaption(FParts.Pins.IsPinned(Window)));
}
