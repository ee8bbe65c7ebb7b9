// The pinned-window registry and the keeping of its promise: which windows were pinned here, whose they are,
// which toggles are under way, and the check that puts a pinned window back into the topmost band when it
// leaves it, lets go of one that insists on leaving, and forgets one that closed.
#pragma once
#include "Handles.h"
#include "IntList.h"
#include "WinApi.h"
#include <functional>
#include <vector>

class TPinKeeper {
  public:
    // The owner window receives the check's timer (KeepTimerId) and the platform's notices (CM_KEEPPINS),
    // and passes both to Check.
    explicit TPinKeeper(HWND Owner);
    ~TPinKeeper();
    TPinKeeper(const TPinKeeper&) = delete;
    TPinKeeper& operator=(const TPinKeeper&) = delete;

    static constexpr UINT CM_KEEPPINS = WM_APP + 3;
    static constexpr UINT_PTR KeepTimerId = 0x4B50;
    // Under Wine the check alone notices a window leaving the band, and each wake-up of the idle program and
    // each question about another process's window is a round trip to the server (a few hundredths of a
    // millisecond each, a quarter of a millisecond a check with five pins): 0.8 s brings a window back within
    // a second and keeps five pins under 20 ms of CPU a minute.
    static constexpr UINT CheckIntervalMs = 800;
    // Whose a window out of the band is, is asked before anything is done to it, at every check; whose a
    // window in the band is, only at every sixth (about five seconds), to forget a handle a topmost stranger
    // took over.
    static constexpr unsigned IdentityEveryChecks = 6;
    // The fifth departure within ten seconds lets the window go.
    static constexpr size_t DeparturesToLetGo = 5;
    static constexpr ULONGLONG DepartureMemoryMs = 10000;
    // A window asked back is given this long to carry out the queued request before its absence counts as a
    // departure again: a busy window is not let go for being slow. A window that leaves again sooner is asked
    // back all the same; the check cannot tell it from a slow one, so its departures count this far apart.
    static constexpr ULONGLONG RequestGraceMs = 600;

    // Handles in the order they were pinned, zero-extended; no attached objects.
    const TIntList& List() const { return FTopmostList; }
    bool IsPinned(TWindowHandle Window) const { return FTopmostList.IndexOf(HandleToInt64(Window)) >= 0; }
    // Flips the window's pin state and returns the state the registry now records. A toggle of a window
    // whose toggle is still waiting on it changes nothing.
    bool Toggle(TWindowHandle Window);
    // Puts every pinned window that left the band back (queued, never waiting), forgets closed windows and
    // handles now of another window, and lets go of windows that keep leaving.
    void Check();
    // True while the timer and the notices run, which is exactly while something is pinned.
    bool Keeping() const { return FKeeping; }

    // The registry changed for the window: by a toggle, or (ByToggle false) because the keeping forgot it or
    // let it go.
    std::function<void(TWindowHandle Window, bool ByToggle)> OnChange;
    // Whose a window is. Tests replace it to show a handle taken over by another window.
    std::function<wm::TWindowIdentity(TWindowHandle Window)> IdentityOf = wm::WindowIdentity;

  private:
    // What is known of a pinned window, kept at the same index as its handle in FTopmostList.
    struct TPinRecord {
        wm::TWindowIdentity Identity;
        std::vector<ULONGLONG> Departures; // ticks of the departures within DepartureMemoryMs
        ULONGLONG AskedBackAt = 0;         // the last request not yet seen carried out; 0: none
    };
    void Add(TWindowHandle Window);
    void Remove(TWindowHandle Window);
    bool Toggling(TWindowHandle Window) const;
    void StartKeeping();
    void StopKeeping();
    void Changed(TWindowHandle Window, bool ByToggle);

    HWND FOwner;
    TIntList FTopmostList;
    std::vector<TPinRecord> FRecords;
    // Windows whose toggle is waiting on the window manager.
    std::vector<TWindowHandle> FToggling;
    bool FKeeping = false;
    unsigned FChecks = 0;
    std::vector<TUniqueWinEventHook> FHooks;
};
