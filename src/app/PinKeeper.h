// The pinned-window registry and the keeping of its promise. The keeper asks the system what a window shows,
// hands it to the pin's rule (PinLife.h) and carries out what the rule decides: it decides nothing itself.
#pragma once
#include "BandNotices.h"
#include "CommonCalls.h"
#include "PinLife.h"
#include "PrivateMessages.h"
#include "Processes.h"
#include "DebugTrace.h"
#include "Handles.h"
#include "IntList.h"
#include "OtherWindows.h"
#include "WndProc.h"
#include <functional>
#include <vector>

class TPinKeeper : public BandNotices::TListener {
  public:
    // What the keeper asks of the system about other windows, in one place (CommonCalls.h): tests give a
    // keeper their own to show what Wine never does (a refusal, an owner tree, a handle taken over by another
    // window) or to move its clock on.
    struct TWindowCalls : TCommonCalls {
        // The root of a window's owner tree. Windows keeps owned windows in their owner's band and demotes an
        // owner with an owned window; Wine models neither.
        std::function<TWindowHandle(TWindowHandle Window)> RootOwnerOf = OtherWindows::RootOwner;
        // The band request.
        std::function<bool(TWindowHandle Window, bool Topmost, bool Activate)> RequestBand =
            OtherWindows::RequestBand;
        // The band as the window manager shows it, and the short wait for it after a toggle.
        std::function<bool(TWindowHandle Window)> InTopmostBand = OtherWindows::InTopmostBand;
        std::function<bool(TWindowHandle Window, bool Topmost, UINT TimeoutMs)> WaitForBand =
            OtherWindows::WaitForBand;
        // The pin mark on the window (Marks::EncodePinMark); 0 takes it away.
        std::function<uint64_t(TWindowHandle Window)> PinMark = OtherWindows::PinMark;
        std::function<bool(TWindowHandle Window, uint64_t Value)> SetPinMark = OtherWindows::SetPinMark;
        // A message that does nothing, whose answer comes back to the keepers' windows.
        std::function<bool(TWindowHandle Window, SENDASYNCPROC Answered)> Probe = OtherWindows::Probe;
        // The copies that run now.
        std::function<std::vector<uint64_t>()> RunningCopies = Processes::RunningCopies;
    };

    // The keeper's own message-only window receives its timer, the platform's notices and the windows'
    // answers. Copy names this copy in its marks: a test makes a second copy in its own process with another
    // (and a beacon for it, Processes::TCopyBeacon).
    explicit TPinKeeper(uint64_t Copy = Processes::ThisProgramCopy());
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
    static constexpr unsigned DeparturesToLetGo = PinLife::DeparturesToLetGo;
    static constexpr ULONGLONG ReturnMemoryMs = PinLife::ReturnMemoryMs;
    static constexpr ULONGLONG RefuseAfterMs = PinLife::RefuseAfterMs;

    // Handles in the order they were pinned, zero-extended; each entry's object is its window's record.
    const TIntList& List() const { return FTopmostList; }
    // True when the registry holds the window and the handle is still the window pinned here: a handle now of
    // another window does not read as pinned.
    bool IsPinned(TWindowHandle Window) const;
    // Flips the window's pin state as the user asked and returns the state the registry now records. An
    // unpin is final at once, with every pinned window of the same owner tree; each leaves the band unless it
    // was on top by its own program's choice when pinned. A pin is recorded at once unless the window manager
    // refuses it; a window that shows the band within a moment is confirmed, any other is confirmed or
    // refused by the check. A request the system refuses leaves the registry as it was and is said (OnChange,
    // TPinChange::Refused), as is a pin of a window known to belong to a program of higher rights
    // (HigherRights), unasked. A toggle of a window whose toggle is still waiting on it changes nothing.
    bool Toggle(TWindowHandle Window, bool HigherRights = false);
    // A window seen a moment before the user may act on it (a selected line, the list's menu): an ended
    // copy's pin on it is taken up, so that what is offered is what a press will do.
    void LookAt(TWindowHandle Window);
    // Windows seen together (a refresh's lines, the tray menu's items): each is looked at only when a copy
    // seen running before has ended since, so that a refresh of thousands of windows asks nothing more of
    // them while no copy ends.
    void LookAtAll(const std::vector<TWindowHandle>& Windows);
    // Unpins every window pinned here, each move queued and none awaited: the way out when a pinned window
    // covers the screen waits on nothing. A handle now of another window is left to the check.
    void UnpinAll();
    // Whether unpinning all would unpin anything: what both menus' items say.
    bool CanUnpinAll() const { return FTopmostList.Count() > 0; }
    // Takes up, in the order given, the windows pinned by a copy of the program that no longer runs and
    // still in the band, as pinned here, each keeping what its mark says of its own band; a mark on a window
    // out of the band, or one the program cannot have written, is removed. A running copy's pins are left
    // to it, and so is a pin whose mark this copy cannot write over (a copy with higher rights made it).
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
    // A notice that a pinned window may have left the band (BandNotices): one check comes of a burst.
    void NoticeCame() override;
    // The class of the keepers' windows, by which the callbacks without a context find them.
    static constexpr const wchar_t* ClassName = BandNotices::ListenerClass;
    // Notices that came past the filter to this keeper.
    unsigned NoticesTaken() const { return FNoticesTaken; }

    // The registry changed for the window (or, for a pin refused at once, did not take it).
    std::function<void(TWindowHandle Window, TPinChange Change, TRefusal Refusal)> OnChange;

  protected:
    LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) override;
    void WindowDestroyed() noexcept override { static_cast<void>(FWindow.release()); }

  private:
    // What is known of a pinned window: the registry entry's object, owned by the keeper.
    struct TPinRecord : TObject {
        OtherWindows::TWindowIdentity Identity;
        PinLife::TPin Life;
        bool Probing = false; // a probe is on its way
    };
    bool Pin(TWindowHandle Window);
    bool Unpin(TWindowHandle Window);
    // Whose a mark is: this copy's, a running one's or an ended one's.
    PinLife::TMarkOwner OwnerOf(const Marks::TPinMark& Mark) const;
    // What the check and a probe's answer see of a pinned window.
    PinLife::TPinnedLook LookOf(TWindowHandle Window, const TPinRecord& Record, bool AskIdentity) const;
    // Takes up the window when an ended copy's pin on it is still true; true when it was.
    bool TakeUpIfEnded(TWindowHandle Window);
    // Asks the window back into the normal band and remembers the request until it is seen carried out;
    // the system's error, with a trace, when it refused.
    DWORD Demote(TWindowHandle Window, bool Activate);
    void Probe(TWindowHandle Window);
    // The window answered a probe of this keeper's.
    void Answered(TWindowHandle Window);
    // True when the pin's end asks the window out of the band (it was not on top by its own choice).
    bool AsksNormalBand(TWindowHandle Window) const;
    // Carries out the check's or an answer's decision for a pinned window.
    void Carry(TWindowHandle Window, const PinLife::TDecision& Decision);
    TPinRecord* Record(TWindowHandle Window) const;
    // The registry's windows, in the order they were pinned.
    std::vector<TWindowHandle> Pinned() const;
    void Add(TWindowHandle Window, const PinLife::TPin& Life);
    // Drops the window from the registry, and its mark with it when asked to.
    void Remove(TWindowHandle Window, bool Unmark);
    bool Toggling(TWindowHandle Window) const;
    void StartKeeping();
    void StopKeeping();
    void Changed(TWindowHandle Window, TPinChange Change, TRefusal Refusal = TRefusal::KeptItsBand);
    void Trace(const wchar_t* Format, TWindowHandle Window);

    TWindowCalls FCalls;
    // This copy of the program, as its pin marks name it.
    uint64_t FCopy;
    TUniqueWindow FWindow;
    TIntList FTopmostList;
    // Windows whose toggle is waiting on the window manager.
    std::vector<TWindowHandle> FToggling;
    bool FKeeping = false;
    bool FHoldPutBacks = false;
    PinLife::TDemotions FDemotions;
    // The other copies seen running at the last look: one of them gone means pins to take up.
    std::vector<uint64_t> FOtherCopies;
    // Remembers the copies that run now; true when one seen before has ended.
    bool CopyEnded();
    unsigned FChecks = 0;
    unsigned FNoticesTaken = 0;
    std::vector<TUniqueWinEventHook> FHooks;
    TTraceThrottle FTraced;
};
