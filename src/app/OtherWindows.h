// The calls the program makes on other programs' windows, with the arguments it passes, in one place: the
// band and the short wait for it, the probes, the owner tree and the window at a screen point, who a window
// belongs to, whether it is alive, cloaked or in front, bringing it forward and asking it to close, its
// layered state and the records kept on it, the pin mark, the shell's windows and the system's stand-in for a
// hung window, and where a window is on the desk (its monitor's work area and DPI).
#pragma once
#include "Marks.h"
#include "Placement.h"
#include "WindowHandle.h"
#include <windows.h>
#include <cstdint>
#include <vector>

namespace OtherWindows {
// How long a toggle waits for a window of another thread to show the band it asked for. A window that takes
// longer is not judged by it: the keeper confirms or gives up the request later.
constexpr UINT QuickAnswerMs = 100;

// True for a window of the calling thread: a message to it is a plain call, with nothing to wait for.
bool OnThisThread(TWindowHandle Window);

// The probe of a window of another thread: true when that thread comes past it within QuickAnswerMs. A window
// the system already knows to be hung fails at once. It tells that the thread runs, never that a request
// queued before it has landed. Messages other threads send to this one run handlers of ours during the wait.
bool OtherThreadAnswers(TWindowHandle Window);

// The band as the window manager shows it. Reading the style sends nothing and never waits.
bool InTopmostBand(TWindowHandle Window);

// Lets messages sent to this thread run until the window shows the band or TimeoutMs have passed. The band is
// read, not waited for, so each round sleeps, and the first look waits FirstLookMs: a move another program's
// window makes as asked takes about a millisecond under Wine, so 4 ms finds it there. Windows rounds every
// such wait up to its timer tick (about 16 ms, less while a program has asked the system for a finer one); a
// window that moves as asked has moved by then too, so the first look there costs one tick and finds the
// band.
constexpr DWORD FirstLookMs = 4;
bool WaitForBand(TWindowHandle Window, bool Topmost, UINT TimeoutMs);

// Asks for the topmost band (HWND_TOPMOST) or the normal band (HWND_NOTOPMOST), position and size kept.
// Another thread's window always gets the request queued (SWP_ASYNCWINDOWPOS): a busy or hung one moves when
// its thread runs again and cannot hold the caller, and the answer says only whether the request was
// accepted, never that it has landed. A window of this thread moves inside the call. Without Activate the
// window keeps its place in the activation order: putting a pin back must not take the user's focus. False
// when the window manager refuses the request at once (GetLastError tells why: ERROR_ACCESS_DENIED for a
// window of a program with higher rights).
bool RequestBand(TWindowHandle Window, bool Topmost, bool Activate);
// Sends the window a message that does nothing, without waiting: Answered runs on this thread, inside its
// message loop, once the window's thread has handled the message. A thread that handles sent messages before
// its queue (Windows) answers ahead of a request queued before the probe, so an answer tells that the thread
// runs, not that the request has landed.
bool Probe(TWindowHandle Window, SENDASYNCPROC Answered);
// The window at the root of the window's chain of owners: the window itself when it has no owner; 0 for a
// handle that is no window.
TWindowHandle RootOwner(TWindowHandle Window);
// The top-level window at the root of whatever is under the screen point (GA_ROOT: the parent chain, never
// the owners); 0 for none.
TWindowHandle TopLevelWindowAt(POINT Point);

// Who a window belongs to. A handle the window manager hands to a new window comes with another thread (and
// usually process); a closed window's handle has none (0, 0).
struct TWindowIdentity {
    DWORD ThreadId = 0;
    DWORD ProcessId = 0;
    bool operator==(const TWindowIdentity&) const = default;
};
TWindowIdentity WindowIdentity(TWindowHandle Window);

// Windows 8 and later cloak windows that stay "visible" but are not on screen (another virtual desktop's,
// suspended store apps). No dwmapi, or a failed call (Windows 7 without composition, Wine), means shown.
// A test stands in for dyn::DwmGetWindowAttribute to show what Wine never does.
bool IsCloaked(TWindowHandle Window);

bool IsWindowAlive(TWindowHandle Window);
// Shown with the command, then raised to the top of its band. Another thread's window gets both requests
// queued: one that answers a probe may still spend seconds over the move itself, or hang right after it.
void ShowAndRaise(TWindowHandle Window, int Command);
void SetForeground(TWindowHandle Window);
void SetActive(TWindowHandle Window);
// Queues the close request for the window's own thread and returns at once.
void RequestClose(TWindowHandle Window);
TWindowHandle ForegroundWindow();
// A window's layered state and the records kept on a window as its properties, for the see-through unit's
// thread as well as this one: none of these sends the window anything or waits on it.
bool IsLayered(TWindowHandle Window);
// The attributes of a layered window; false for a window without them: not layered, or one that paints its
// own per-pixel alpha (UpdateLayeredWindow).
bool LayeredAttributes(TWindowHandle Window, COLORREF& Key, BYTE& Alpha, DWORD& Flags);
bool SetLayeredAttributes(TWindowHandle Window, COLORREF Key, BYTE Alpha, DWORD Flags);
// A record is a pointer-sized value; 0 reads as none.
uint64_t Record(TWindowHandle Window, const wchar_t* Property);
bool SetRecord(TWindowHandle Window, const wchar_t* Property, uint64_t Value);
void RemoveRecord(TWindowHandle Window, const wchar_t* Property);
// Sets or clears the window's layered style bit; a window that loses it is redrawn whole, frame and children,
// as layered windows need. For another thread's window the style change is sent and waited for without a
// bound (WM_STYLECHANGING, WM_STYLECHANGED): never on the user interface thread. False when the window
// manager refused the change (GetLastError tells why).
bool SetLayeredStyle(TWindowHandle Window, bool Layered);

// The mark a pin leaves on the window itself (Marks::EncodePinMark), where it outlives the program and any
// copy of it finds it: a window the program moved into the topmost band is told apart from one that was
// there by its own program's choice when it was pinned, and the copy that pinned it is named. Another
// process's window carries it as well as one of ours.
constexpr wchar_t PinMarkProperty[] = L"Kestrow.Pinned";
uint64_t PinMark(TWindowHandle Window);
// 0 takes the mark away. False when the window manager refused it (a window of higher rights).
bool SetPinMark(TWindowHandle Window, uint64_t Value);
// What the window's mark says of its band, whoever made it.
Marks::TBandOrigin PinMarkOrigin(TWindowHandle Window);
// Every pinned window carries the mark, so a window of a pinned tree finds it on itself or an owner. Reads
// only what the window server keeps; asks the windows nothing.
bool OwnerChainCarriesBandMark(TWindowHandle Window);
// A window whose parent is the desktop. Asks the window nothing.
bool IsTopLevel(TWindowHandle Window);
// The desktop (the shell's window and the other windows that draw it) and the taskbars. On Windows, pinning
// the desktop hides the taskbar, and a taskbar is in the band by its own choice: neither is ever a target.
// They are found ahead, the taskbars first and however many there are, so that telling a known one asks the
// window server nothing; one made since (a monitor plugged in, a shell restarted) is told by its class.
class TShellWindows {
  public:
    // Finds them afresh: the shell's window, every taskbar, the desktop's window, and the desktop's helper
    // windows (class WorkerW) of the shell's own process: another program may name a window of its own so.
    void Find();
    // True for a window found, or one of a taskbar's or the desktop's class (a helper window only of the
    // shell's process).
    bool Contains(TWindowHandle Window) const { return KindOf(Window) == TKind::Shell; }
    // True for a window found. A refresh, which finds the set afresh as it starts, asks only this.
    bool Found(TWindowHandle Window) const;
    // What a window the user has in front or points at is, told from the set and one look at its class: the
    // shell's, the system's stand-in for a hung window (class "Ghost", another process's window shown in the
    // hung window's place), or any other window.
    enum class TKind : uint8_t { Other, Shell, StandIn };
    TKind KindOf(TWindowHandle Window) const;
    size_t Count() const { return FWindows.size(); }

  private:
    std::vector<TWindowHandle> FWindows;
    DWORD FShellProcess = 0;
};

// Where a window is on the desk: its outer rectangle, the work area of the monitor it is on (nearest, for a
// window off every monitor) and that monitor's dots per inch. Known is false for a window that is gone.
struct TPlacementInfo {
    bool Known = false;
    Placement::TRect Window;
    Placement::TRect WorkArea;
    UINT Dpi = 96;
};
TPlacementInfo PlacementOf(TWindowHandle Window);

// The hung window the system's stand-in shows in its place (TShellWindows::TKind::StandIn); 0 when the
// system cannot tell it.
TWindowHandle HungWindowBehind(TWindowHandle StandIn);
} // namespace OtherWindows
