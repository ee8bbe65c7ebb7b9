// The commands on the window of the list's selected line: which window that is (the form's toggle pins it),
// its opacity, bringing it to the front and asking it to close; and the pin captions, which follow the
// selection and the registry.
#pragma once
#include "Forms.h"
#include "Menus.h"
#include "PinKeeper.h"
#include "SeeThrough.h"
#include "StdCtrls.h"
#include "WindowHandle.h"
#include "WindowList.h"
#include <optional>

class TLineCommands {
  public:
    struct TParts {
        TForm& MainWindow;
        TListBox& Lines;
        TWindowList& List;
        TButton& PinButton;
        // The list menu's pin item, its opacity submenu (one radio item per level, tagged with it) and its
        // item that unpins all.
        TMenuItem& PinItem;
        TMenuItem& OpacityItem;
        TMenuItem& UnpinAllItem;
        TSeeThrough& SeeThrough;
        TPinKeeper& Pins;
    };
    explicit TLineCommands(const TParts& Parts) : FParts(Parts) {}
    TLineCommands(const TLineCommands&) = delete;
    TLineCommands& operator=(const TLineCommands&) = delete;

    // The window of the selected line; nothing when no line is selected.
    std::optional<TWindowHandle> Selected() const;
    void BringSelectedToFront();
    void CloseSelected();
    // The selected window's opacity in percent (one of TSeeThrough::Levels); only a pinned window changes.
    void SetSelectedOpacity(int Percent);
    // The pin button's caption for the line selected now. A toggle waits on its window, and the selection may
    // have moved meanwhile: after one, the caption is for the line selected then.
    void ShowSelectedPinState();
    // The list menu is about to open: its pin caption, its opacity choices and unpinning all, as they stand.
    void MenuOpening();
    // The window's line shows its pin mark afresh; a pin the keeping dropped, or the window refused, leaves
    // the button offering to pin again.
    void ShowPinChange(TWindowHandle Window, TPinChange Change);

  private:
    TParts FParts;
};
