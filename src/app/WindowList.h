// The window list's lines and the tray submenu's items, as a refresh makes them from the window catalogue,
// and the painting of the lines. The refresh's scheduling lives here too: a refresh asked for while it cannot
// run is remembered and runs from the form's queue.
#pragma once
#include "Forms.h"
#include "Processes.h"
#include "ListGeometry.h"
#include "Menus.h"
#include "PrivateMessages.h"
#include "StdCtrls.h"
#include "WindowHandle.h"
#include "OtherWindows.h"
#include <windows.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TListBoxItem;

// Windows that share an icon (a program's several windows, a class icon) get a copy of the first one's
// picture instead of drawing it again. The memo names that picture by the submenu item's position and tag,
// not by a pointer: the submenu may change while the refresh waits, so the item is looked up again and
// checked.
class TPictureMemo {
  public:
    struct TEntry {
        HICON Icon;
        int Index;
        intptr_t Tag;
    };
    const TEntry* Find(HICON Icon) const;
    void Remember(const TEntry& Entry);

  private:
    // A few icons cover the windows of a desktop; more would only lengthen the search.
    static constexpr size_t Capacity = 16;
    std::vector<TEntry> FEntries;
    size_t FNext = 0;
};

class TWindowList {
  public:
    // What the list fills and asks; the form owns them all, and they outlive the list.
    struct TParts {
        // Its handle receives the pending refresh; it is left out of a refresh for its showing, and its
        // resolution scales the line's marks.
        TForm& Form;
        TListBox& Lines;
        // The tray's submenu of windows.
        TMenuItem& Items;
        // While either menu is open, its items stay: a refresh waits for it to close.
        TPopupMenu& TrayMenu;
        TPopupMenu& ListMenu;
        // The shell's windows, never listed; found afresh by each refresh.
        OtherWindows::TShellWindows& Shell;
    };
    explicit TWindowList(TParts Parts);
    ~TWindowList();
    TWindowList(const TWindowList&) = delete;
    TWindowList& operator=(const TWindowList&) = delete;

    // Refreshes the list and the tray submenu, or, while that cannot run, once it can. A refresh for the
    // form's showing never lists the form itself, even when it runs after the form has appeared.
    enum class TRefreshFor { Request, Showing };
    void Refresh(TRefreshFor Reason);
    // Posted to the form to run a refresh that was asked for while it could not run: the form's handler
    // calls RunPending.
    static constexpr UINT CM_PENDINGREFRESH = msg::PendingRefresh;
    void RunPending();
    // Posts the refresh asked for meanwhile, if one was (a menu has closed).
    void PostPending();

    // What the list asks of the system about other windows, in one place, as the keeper's calls: tests give
    // their own to show what Wine never does (a cloaked window, a program of higher rights).
    struct TWindowCalls {
        // Whether the refresh leaves a window out as cloaked.
        std::function<bool(TWindowHandle Window)> IsCloaked = OtherWindows::IsCloaked;
        // Whether a window's program runs with higher rights than this one (its line shows a shield).
        std::function<bool(TWindowHandle Window)> IsElevated = Processes::IsElevatedAboveUs;
    };
    const TWindowCalls& WindowCalls() const { return FCalls; }
    void SetWindowCalls(TWindowCalls Calls) { FCalls = std::move(Calls); }
    // Whether a window is pinned (its line shows the pin picture).
    std::function<bool(TWindowHandle Window)> IsPinned;
    // A refresh has listed the windows; a refresh asked for meanwhile is deferred.
    std::function<void()> OnListed;
    // A click on one of the submenu's windows.
    TNotifyEvent OnItemClick;

    // The line's entry; null for a line without one, and foreign line data is an invalid conversion.
    const TListBoxItem* LineEntry(int Index) const;
    // The line that shows the window; -1 when none does.
    int LineOf(TWindowHandle Window) const;
    // Whether the line's window's program runs with higher rights than this one, asked once for each line.
    bool LineElevated(int Index);
    // The shield's size as last drawn, in pixels at the main window's DPI; 0 before the first.
    int ShieldSize() const { return FShieldSize; }
    // Whether the line's title is too wide for the room before its end, so that it shows cut.
    bool TitleCut(int Index);
    void DrawLine(int Index, RECT Rect);

  private:
    // What one refresh keeps while it runs: the windows its enumeration found, what it may still spend
    // waiting for icons, and the submenu pictures it has drawn. Made when a refresh starts and dropped when
    // it ends, so nothing of a refresh outlives it or is seen by another.
    struct TRefreshState;
    void RunRefresh(TRefreshFor Reason);
    void RaiseLinesAboutToBePainted(TRefreshFor Reason);
    void AddWindow(TWindowHandle Window, const wchar_t* Title, HICON Icon);
    // The submenu item whose picture the memo entry names, if it is still there.
    TMenuItem* DrawnBefore(const TPictureMemo::TEntry* Entry) const;
    // The icon a line shows and its height: its window's, the system's application icon for a window
    // without one, or none, as tall as a standard icon, for a line without an entry.
    struct TLineIcon {
        HICON Handle;
        int Height;
    };
    TLineIcon LineIcon(const TListBoxItem* Entry) const;
    // What ends a line: the shield of a window of higher rights, the pin picture of a pinned one, or nothing;
    // the title stops short of it.
    struct TLineEnd {
        enum { None, Shield, Pin } Kind;
        TEndCell Cell;
        TPinPicture Mark;
        int TextRight(int LineRight) const;
    };
    TLineEnd LineEndOf(int Index, const RECT& Rect);

    TParts FParts;
    TWindowCalls FCalls;
    // The shield, drawn at the size of the line's cell: made again when the main window's DPI changes (it
    // moved to a monitor of another scale), since a shrunken or stretched image blurs.
    HICON ShieldAt(int Size);
    TUniqueIcon FOwnShield;
    HICON FShield = nullptr; // FOwnShield's, or the system's shared image: borrowed, never destroyed
    int FShieldSize = 0;
    // What a window without an icon shows, in its line and its submenu item; the system's, shared: borrowed,
    // never destroyed.
    HICON FApplicationIcon = nullptr;
    // The submenu's picture of a window without an icon, made once for every such window and refresh.
    TBitmap FApplicationPicture;
    // The refresh that runs, if one does.
    std::unique_ptr<TRefreshState> FRefresh;
    bool FPending = false;
    // A refresh asked for by a showing waits among the pending ones: the one that runs keeps its promise.
    bool FPendingForShowing = false;
};
