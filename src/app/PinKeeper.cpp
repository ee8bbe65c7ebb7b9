// The pinned-window registry, the topmost toggle and the keeping of pins.
#include "PinKeeper.h"
#include "Forms.h"
#include "ScopeExit.h"
#include "DebugTrace.h"
#include <algorithm>
#include <iterator>

namespace {
// Out-of-context notices arrive on the thread that asked for them, inside its message loop, from every
// process. Bursts (a drag, a new foreground window) become one check: a notice already waiting in the queue
// is not posted again. Only posted messages are looked at, so no handler of ours runs here.
void CALLBACK BandNotice(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) {
    // The keeper belongs to the main window, which hands the message to it.
    TForm* form = Application ? Application->MainForm() : nullptr;
    HWND target = form ? form->Handle() : nullptr;
    if (!target)
        return;
    MSG waiting;
    if (!::PeekMessageW(&waiting, target, TPinKeeper::CM_KEEPPINS, TPinKeeper::CM_KEEPPINS,
                        PM_NOREMOVE | PM_NOYIELD | PM_QS_POSTMESSAGE))
        ::PostMessageW(target, TPinKeeper::CM_KEEPPINS, 0, 0);
}

// Where Windows tells that a window may have left the topmost band: the z-order changed, another window came
// to the front, a window came back from the taskbar.
constexpr DWORD BandEvents[] = {EVENT_OBJECT_REORDER, EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_MINIMIZEEND};

void TraceWindow(const wchar_t* Format, TWindowHandle Window) {
    // user32's formatter, as the trace's own: the library's would bring the whole wide printf along.
    wchar_t line[160];
    ::wsprintfW(line, Format, unsigned(Window));
    DebugTrace(line, 0);
}
} // namespace

TPinKeeper::TPinKeeper(HWND Owner) : FOwner(Owner) {}

TPinKeeper::~TPinKeeper() {
    // Nothing is unpinned: windows pinned here stay pinned after the program ends.
    StopKeeping();
}

bool TPinKeeper::Toggling(TWindowHandle Window) const {
    return std::find(FToggling.begin(), FToggling.end(), Window) != FToggling.end();
}

bool TPinKeeper::Toggle(TWindowHandle Window) {
    // The band change below waits on the window, and a handler that runs meanwhile may toggle again. Another
    // window's toggle may go ahead; this window's is refused, so the two never interleave. The check leaves a
    // window alone while its toggle runs.
    if (Toggling(Window))
        return IsPinned(Window);
    // A handle now of another window is not the window pinned here: the stranger is pinned afresh, never
    // unpinned on its predecessor's account.
    if (const int32_t index = FTopmostList.IndexOf(HandleToInt64(Window));
        index >= 0 && IdentityOf(Window) != FRecords[size_t(index)].Identity) {
        Remove(Window);
        Changed(Window, false);
    }
    FToggling.push_back(Window);
    // Toggles that run during the wait end before this one resumes, so this window is always the last entry.
    TScopeExit done([this] { FToggling.pop_back(); });
    // The window manager is asked first and the registry follows only what it did, so a window whose band
    // cannot change (an elevated program's, a closed one, the null handle F8 sees with no foreground window)
    // never reads as pinned. The registry is read again after the wait, since other toggles may have changed
    // it meanwhile.
    if (!IsPinned(Window)) {
        const bool moved = wm::SetTopmostBand(Window, true);
        if (moved && !IsPinned(Window)) {
            Add(Window);
            Changed(Window, true);
        } else if (!moved && wm::IsWindowAlive(Window)) {
            TraceWindow(L"window %08X kept its band; not pinned", Window);
        }
    } else if (wm::SetTopmostBand(Window, false) || !wm::IsWindowAlive(Window)) {
        // A closed window cannot be unpinned, but keeping its handle would make its successor read as pinned.
        if (IsPinned(Window)) {
            Remove(Window);
            Changed(Window, true);
        }
    } else {
        TraceWindow(L"window %08X stayed in the topmost band; still pinned", Window);
    }
    return IsPinned(Window);
}

void TPinKeeper::Check() {
    const ULONGLONG now = ::GetTickCount64();
    const bool wholeCheck = FChecks++ % IdentityEveryChecks == 0;
    // Nothing here waits on another thread. A window of this thread moves inside SetWindowPos, and its
    // handlers (ours, if it is the main window) may change the registry there, so each window is looked up
    // again by its handle and no record is held across the request.
    std::vector<TWindowHandle> windows;
    windows.reserve(size_t(FTopmostList.Count()));
    for (int32_t i = 0; i < FTopmostList.Count(); ++i)
        windows.push_back(TWindowHandle(FTopmostList.Get(i)));
    for (const TWindowHandle window : windows) {
        const int32_t index = FTopmostList.IndexOf(HandleToInt64(window));
        if (index < 0 || Toggling(window))
            continue;
        TPinRecord& record = FRecords[size_t(index)];
        // A closed window has no thread; a handle given to a new window has another one. Neither is the
        // window pinned here, and no stranger is put on top.
        const bool inBand = wm::InTopmostBand(window);
        if ((!inBand || wholeCheck) && IdentityOf(window) != record.Identity) {
            Remove(window);
            Changed(window, false);
            continue;
        }
        if (inBand) {
            record.AskedBackAt = 0;
            continue;
        }
        // A hung window's requests wait in its queue; more would change nothing.
        if (wm::IsHung(window))
            continue;
        // Within the time a request is given, the window may not have carried it out yet (a busy one), or
        // carried it out and left again: it is asked back either way, but counts one departure, so a busy
        // window is not let go for being slow.
        const bool pending = record.AskedBackAt != 0 && now - record.AskedBackAt < RequestGraceMs;
        if (!pending) {
            if (record.AskedBackAt != 0)
                TraceWindow(L"window %08X out of the topmost band again after being asked back", window);
            std::erase_if(record.Departures, [now](ULONGLONG At) { return now - At >= DepartureMemoryMs; });
            record.Departures.push_back(now);
            if (record.Departures.size() >= DeparturesToLetGo) {
                // The program never fights a window that insists.
                TraceWindow(L"window %08X left the topmost band five times in ten seconds; let go", window);
                Remove(window);
                Changed(window, false);
                continue;
            }
            record.AskedBackAt = now;
        }
        wm::RequestTopmostBand(window);
    }
}

void TPinKeeper::Add(TWindowHandle Window) {
    FRecords.push_back({IdentityOf(Window), {}, 0});
    FTopmostList.Add(HandleToInt64(Window));
    StartKeeping();
}

void TPinKeeper::Remove(TWindowHandle Window) {
    const int32_t index = FTopmostList.IndexOf(HandleToInt64(Window));
    if (index < 0)
        return;
    FTopmostList.Delete(index);
    FRecords.erase(FRecords.begin() + index);
    if (FTopmostList.Count() == 0)
        StopKeeping();
}

void TPinKeeper::Changed(TWindowHandle Window, bool ByToggle) {
    if (OnChange)
        OnChange(Window, ByToggle);
}

void TPinKeeper::StartKeeping() {
    if (FKeeping)
        return;
    FKeeping = true;
    ::SetTimer(FOwner, KeepTimerId, CheckIntervalMs, nullptr);
    // Harmless where the platform stays silent about other threads' windows (Wine); on Windows they bring a
    // departure to the check at once. The program's own windows are left to the timer.
    for (const DWORD event : BandEvents)
        if (HWINEVENTHOOK hook = ::SetWinEventHook(event, event, nullptr, BandNotice, 0, 0,
                                                   WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS))
            FHooks.emplace_back(hook);
}

void TPinKeeper::StopKeeping() {
    if (!FKeeping)
        return;
    FKeeping = false;
    ::KillTimer(FOwner, KeepTimerId);
    FHooks.clear();
}
