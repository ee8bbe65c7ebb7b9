// The pinned-window registry and the keeping of its promise. The registry records what the user asked for:
// a pin is recorded at once and confirmed when the window shows the topmost band, an unpin takes the window
// out at once, and gives back only the band the program gave: a window on top by its own program's choice
// stays there. The check puts a pinned window back when it leaves the band, gives up a window that refuses
// the band, lets go of one that insists on leaving, and forgets one that closed.
#pragma once
#include "PrivateMessages.h"
#include "Processes.h"
#include "Handles.h"
#include "IntList.h"
#include "WindowManager.h"
#include "WndProc.h"
#include <array>
#include <functional>
#include <vector>

// Why the registry changed for a window.
enum class TPinChange {
    Toggled,   // a toggle pinned or unpinned it, or unpinned it with a window of its owner tree
    Forgotten, // it closed, or its handle is now another window's
    LetGo,     // it kept leaving the band soon after each put-back, or refused to come back
    Refused,   // a pin the window did not take: the window manager refused it, or the window kept its band
};
// What a refused pin is put down to.
enum class TRefusal {
    AccessDenied, // the window manager refused the request: a program with higher rights owns the window
    KeptItsBand,  // the window answers messages yet stays out of the band
};

class TPinKeeper : public TWindowTarget {
  public:
    // What the keeper asks of the system about other windows, in one place: tests give a keeper their own to
    // show what Wine never does (a refusal, an owner tree, a handle taken over by another window) or to move
    // its clock on.
    struct TWindowCalls {
        // Whose a window is.
        std::function<WindowManager::TWindowIdentity(TWindowHandle Window)> IdentityOf =
            WindowManager::WindowIdentity;
        // The root of a window's owner tree. Windows keeps owned windows in their owner's band and demotes an
        // owner with an owned window; Wine models neither.
        std::function<TWindowHandle(TWindowHandle Window)> RootOwnerOf = WindowManager::RootOwner;
        // The band request.
        std::function<bool(TWindowHandle Window, bool Topmost, bool Activate)> RequestBand =
            WindowManager::RequestBand;
        // The time, in milliseconds, that the refusal and the departures' row are judged by.
        std::function<ULONGLONG()> Now = ::GetTickCount64;
        // The questions no test has needed to answer otherwise so far, as plain functions: each
        // std::function kind costs the executable its own code.
        // The band as the window manager shows it, and the short wait for it after a toggle.
        bool (*InTopmostBand)(TWindowHandle Window) = WindowManager::InTopmostBand;
        bool (*WaitForBand)(TWindowHandle Window, bool Topmost,
                            ULONGLONG Deadline) = WindowManager::WaitForBand;
        // The pin mark on the window (Marks::EncodePinMark); 0 takes it away.
        uint64_t (*PinMark)(TWindowHandle Window) = WindowManager::PinMark;
        bool (*SetPinMark)(TWindowHandle Window, uint64_t Value) = WindowManager::SetPinMark;
        bool (*IsAlive)(TWindowHandle Window) = WindowManager::IsWindowAlive;
        // A message that does nothing, whose answer comes back to the keepers' windows.
        bool (*Probe)(TWindowHandle Window, SENDASYNCPROC Answered) = WindowManager::Probe;
        // Whether the copy of the program a mark names still runs.
        bool (*CopyRuns)(uint64_t Copy) = Processes::ProgramCopyRuns;
    };

    // The keeper's own message-only window receives its timer, the platform's notices and the windows'
    // answers.
    TPinKeeper();
    ~TPinKeeper() override;
    TPinKeeper(const TPinKeeper&) = delete;
    TPinKeeper& operator=(const TPinKeeper&) = delete;

    const TWindowCalls& WindowCalls() const { return FCalls; }
    void SetWindowCalls(TWindowCalls Calls) { FCalls = std::move(Calls); }

    // Posted to the keeper's window: a notice that a window may have left the band.
    static constexpr UINT CM_KEEPPINS = msg::KeepPins;
    // Posted to the keeper's window: a window answered a probe. wParam: the window that answered.
    static constexpr UINT CM_PINANSWER = msg::PinAnswer;
    static constexpr UINT_PTR KeepTimerId = 0x4B50;
    // The keeper's window, for the timer and the messages above; it lives as long as the keeper.
    HWND Handle() const { return FWindow.get(); }
    // Under Wine the check alone notices a window leaving the band, and each wake-up of the idle program and
    // each question about another process's window is a round trip to the server: 0.8 s brings a window back
    // within a second and keeps five pins cheap.
    static constexpr UINT CheckIntervalMs = 800;
    // The check asks who owns a window out of the band, or awaited, every time; who owns a window in the band
    // only every sixth time (about five seconds), enough to forget a handle a topmost stranger took over.
    static constexpr unsigned IdentityEveryChecks = 6;
    // A window that leaves the band again within ReturnMemoryMs of coming back is let go at its
    // DeparturesToLetGo-th such departure in a row; one that stays that long starts afresh.
    static constexpr unsigned DeparturesToLetGo = 5;
    static constexpr ULONGLONG ReturnMemoryMs = 10000;
    // A window that goes on answering messages for this long after a request, and still is not in the band,
    // refuses it. A busy or hung window answers nothing, so its request waits for it as long as it takes.
    static constexpr ULONGLONG RefuseAfterMs = 2000;

    // Handles in the order they were pinned, zero-extended; no attached objects.
    const TIntList& List() const { return FTopmostList; }
    // True when the registry holds the window and the handle is still the window pinned here: a handle now of
    // another window does not read as pinned.
    bool IsPinned(TWindowHandle Window) const;
    // The shell's windows, never a target: found when the keeper is made and by each refresh of the list, and
    // again after a toggle when older than ShellAgeMs, so that telling one costs F8 nothing.
    WindowManager::TShellWindows& Shell() { return FShell; }
    static constexpr ULONGLONG ShellAgeMs = 2000;
    // Flips the window's pin state as the user asked and returns the state the registry now records; the
    // shell is never pinned. An
    // unpin is final at once, with every pinned window of the same owner tree; each leaves the band unless it
    // was on top by its own program's choice when pinned. A pin is recorded at once unless the window manager
    // refuses it; a window that shows the band within a moment is confirmed, any other is confirmed or
    // refused by the check. A toggle of a window whose toggle is still waiting on it changes nothing.
    bool Toggle(TWindowHandle Window);
    // Unpins every window pinned here, each move queued and none awaited: the way out when a pinned window
    // covers the screen waits on nothing. A handle now of another window is left to the check.
    void UnpinAll();
    // Whether unpinning all would unpin anything: what both menus' items say.
    bool CanUnpinAll() const { return FTopmostList.Count() > 0; }
    // Takes up, in the order given, the windows pinned by a copy of the program that no longer runs and
    // still in the band, as pinned here, each keeping what its mark says of its own band; a mark on a window
    // out of the band, or one the program cannot have written, is removed. A running copy's pins are left
    // to it.
    void TakeUpEarlierPins(const std::vector<TWindowHandle>& Windows);
    // While held, a pinned window that left the band is not put back (it would rise above the picker's
    // window while the user points); the check after the hold puts it back.
    void HoldPutBacks(bool Hold);
    // Confirms awaited pins, puts back (queued, never waiting) pinned windows that left the band, forgets
    // closed windows and handles now of another window, and asks the windows it is unsure of whether they
    // run.
    void Check();
    // True while the timer and the notices run, which is exactly while something is pinned.
    bool Keeping() const { return FKeeping; }
    // The platform's notice hooks installed now.
    size_t HookCount() const { return FHooks.size(); }
    // The hooks' callback. A notice that cannot concern a pinned window (a control's, a child window's, one
    // of a window outside every pinned owner tree) ends here; any other is handed to the keepers of this
    // thread that keep pins, found through their windows. Public so that a test can give it the notices Wine
    // never delivers.
    static void CALLBACK BandNotice(HWINEVENTHOOK Hook, DWORD Event, HWND Wnd, LONG IdObject, LONG IdChild,
                                    DWORD IdEventThread, DWORD Time);
    // Notices that came past the filter to this keeper.
    unsigned NoticesTaken() const { return FNoticesTaken; }

    // The registry changed for the window (or, for a pin refused at once, did not take it).
    std::function<void(TWindowHandle Window, TPinChange Change, TRefusal Refusal)> OnChange;

  protected:
    LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) override;
    void WindowDestroyed() noexcept override { static_cast<void>(FWindow.release()); }

  private:
    // What is known of a pinned window, found by its handle.
    struct TPinRecord {
        TWindowHandle Window;
        WindowManager::TWindowIdentity Identity;
        // On top by its own program's choice when it was pinned, and not since put back here: the pin's end
        // leaves its band alone.
        bool OwnBand = false;
        // A request for the band (the pin, or a put-back) not yet seen carried out.
        bool Awaited = true;
        ULONGLONG FirstAnswerAt = 0; // the first answer since that request; 0: none yet
        bool Confirmed = false;      // seen in the band since it was pinned
        bool Probing = false;        // a probe is on its way
        bool Departed = false;       // seen out of the band after being in it; counted once it answers
        unsigned Departures = 0;     // departures in a row, each soon after the window came back
        ULONGLONG BackAt = 0;        // when the window was last seen back in the band
    };
    bool ToggleTarget(TWindowHandle Window);
    bool Pin(TWindowHandle Window);
    void Unpin(TWindowHandle Window);
    bool OwnBand(TWindowHandle Window);
    // True for a mark a copy of the program made that no longer runs (this copy and a running one excluded).
    bool EndedCopys(const Marks::TPinMark& Mark) const;
    // Records a window an ended copy pinned, in the band now, as pinned here.
    void TakeUp(TWindowHandle Window, Marks::TBand Band);
    // True while a request of ours to leave the band may not have landed: the window seen in the band is
    // still there by our doing.
    bool DemotedLately(TWindowHandle Window, bool InBand);
    // Asks the window back into the normal band; a refusal leaves a trace.
    void Demote(TWindowHandle Window, bool Activate);
    // The window left the band and answers: asked back once, or let go.
    void Departure(TWindowHandle Window, ULONGLONG Now);
    void Probe(TWindowHandle Window);
    // The window answered a probe of this keeper's.
    void Answered(TWindowHandle Window);
    // The window shows the band: an awaited request has landed.
    static void Back(TPinRecord& Record, ULONGLONG Now);
    const TPinRecord* Record(TWindowHandle Window) const;
    TPinRecord* Record(TWindowHandle Window);
    // The registry's windows, in the order they were pinned.
    std::vector<TWindowHandle> Pinned() const;
    void Add(TWindowHandle Window, bool OwnBand);
    void Remove(TWindowHandle Window);
    bool Toggling(TWindowHandle Window) const;
    void StartKeeping();
    void StopKeeping();
    void Changed(TWindowHandle Window, TPinChange Change, TRefusal Refusal = TRefusal::KeptItsBand);
    // One trace line per window and reason within a few seconds, however often the reason comes back.
    void Trace(const wchar_t* Format, TWindowHandle Window);

    TWindowCalls FCalls;
    WindowManager::TShellWindows FShell;
    // This copy of the program, as its pin marks name it.
    uint64_t FCopy = Processes::ThisProgramCopy();
    TUniqueWindow FWindow;
    TIntList FTopmostList;
    std::vector<TPinRecord> FRecords;
    // Windows whose toggle is waiting on the window manager.
    std::vector<TWindowHandle> FToggling;
    bool FKeeping = false;
    bool FHoldPutBacks = false;
    // Windows asked out of the band lately, not yet seen out of it: the last few, the oldest overwritten.
    struct TDemoted {
        TWindowHandle Window = 0;
        ULONGLONG At = 0;
    };
    std::array<TDemoted, 16> FDemoted{};
    size_t FNextDemoted = 0;
    unsigned FChecks = 0;
    unsigned FNoticesTaken = 0;
    std::vector<TUniqueWinEventHook> FHooks;
    struct TTraced {
        TWindowHandle Window;
        const wchar_t* Format;
        ULONGLONG At;
    };
    std::vector<TTraced> FTraced;
};
