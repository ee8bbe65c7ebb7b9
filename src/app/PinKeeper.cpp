// The pinned-window registry, the topmost toggle and the keeping of pins.
#include "PinKeeper.h"
#include "Processes.h"
#include "ScopeExit.h"
#include "DebugTrace.h"
#include <algorithm>
#include <iterator>
#include <utility>

namespace {
// The class of the keepers' windows, by which the callbacks without a context find them.
// A running copy is known by one of them, too (Processes::ProgramCopyRuns).
constexpr const wchar_t* KeeperClassName = Processes::CopyWindowClass;

// Whether a notice may concern a pinned window, told from the notice and the windows' marks alone. The
// notices come from every window of the desktop, and the ones that pass cost a walk through the thread's
// windows and a check: a control's notices, a child window's and those of windows outside every pinned
// window's owner tree stop here. A z-order change names the container whose children moved: for top-level
// windows that is the desktop window, which says nothing of which one moved, so it always passes. A window of
// another copy's pin passes too; its check finds nothing to do.
bool MayConcernPin(DWORD Event, HWND Wnd, LONG IdObject, LONG IdChild) {
    // It runs before any keeper is found, for every notice of the desktop, so it asks the window manager
    // itself: what a keeper's calls would answer is the same for every keeper.
    if (!Wnd || IdChild != CHILDID_SELF)
        return false;
    const HWND desktop = ::GetDesktopWindow();
    if (Event == EVENT_OBJECT_REORDER && Wnd == desktop)
        return IdObject == OBJID_CLIENT || IdObject == OBJID_WINDOW;
    if (IdObject != OBJID_WINDOW || !WindowManager::IsTopLevel(HandleFromWnd(Wnd)))
        return false;
    return WindowManager::OwnerChainCarriesBandMark(HandleFromWnd(Wnd));
}

// Where Windows tells that a window may have left the topmost band: the z-order changed, another window came
// to the front, a window came back from the taskbar.
constexpr DWORD BandEvents[] = {EVENT_OBJECT_REORDER, EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_MINIMIZEEND};

// A window's answer to a probe arrives on this thread inside its message loop; it is posted on to the
// keepers' windows, and the keeper whose probe it answers takes it.
void CALLBACK ProbeAnswered(HWND Wnd, UINT, ULONG_PTR, LRESULT) {
    for (HWND keeper = nullptr; (keeper = NextThreadWindow(KeeperClassName, keeper));)
        ::PostMessageW(keeper, TPinKeeper::CM_PINANSWER, reinterpret_cast<WPARAM>(Wnd), 0);
}

// A reason that comes back is not traced again for the same window within this time: a held key or a window
// that keeps refusing cannot flood a debugger.
constexpr ULONGLONG TraceQuietMs = 5000;
} // namespace

TPinKeeper::TPinKeeper() {
    FWindow.reset(CreateMessageWindow(KeeperClassName, this));
    if (!FWindow)
        DebugTrace(L"the keeper of pins has no window: pins are not kept");
    else
        Processes::AnnounceCopy(FWindow.get());
    FShell.Find();
}

LRESULT TPinKeeper::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_TIMER:
        if (WParam != KeepTimerId)
            break;
        [[fallthrough]];
    case CM_KEEPPINS:
        Check();
        return 0;
    case CM_PINANSWER:
        Answered(HandleFromWnd(reinterpret_cast<HWND>(WParam)));
        return 0;
    }
    return ::DefWindowProcW(Wnd, Msg, WParam, LParam);
}

// Out-of-context notices arrive on the thread that asked for them, inside its message loop, from every
// process. Bursts (a drag, a new foreground window) become one check: a notice already waiting in the queue
// is not posted again. Only posted messages are looked at, so no handler of ours runs here.
void CALLBACK TPinKeeper::BandNotice(HWINEVENTHOOK, DWORD Event, HWND Wnd, LONG IdObject, LONG IdChild, DWORD,
                                     DWORD) {
    if (!MayConcernPin(Event, Wnd, IdObject, IdChild))
        return;
    for (HWND wnd = nullptr; (wnd = NextThreadWindow(KeeperClassName, wnd));) {
        // The class is the keeper's alone, so the window's target is a keeper.
        auto* keeper = static_cast<TPinKeeper*>(WindowTargetOf(wnd));
        if (!keeper || !keeper->FKeeping)
            continue;
        ++keeper->FNoticesTaken;
        MSG waiting;
        if (!::PeekMessageW(&waiting, wnd, CM_KEEPPINS, CM_KEEPPINS,
                            PM_NOREMOVE | PM_NOYIELD | PM_QS_POSTMESSAGE))
            ::PostMessageW(wnd, CM_KEEPPINS, 0, 0);
    }
}

TPinKeeper::~TPinKeeper() {
    // Nothing is unpinned: windows pinned here stay pinned after the program ends.
    StopKeeping();
}

bool TPinKeeper::Toggling(TWindowHandle Window) const {
    return std::find(FToggling.begin(), FToggling.end(), Window) != FToggling.end();
}

bool TPinKeeper::IsPinned(TWindowHandle Window) const {
    const TPinRecord* record = Record(Window);
    return record && FCalls.IdentityOf(Window) == record->Identity;
}

const TPinKeeper::TPinRecord* TPinKeeper::Record(TWindowHandle Window) const {
    const auto found = std::find_if(FRecords.begin(), FRecords.end(),
                                    [Window](const TPinRecord& Record) { return Record.Window == Window; });
    return found != FRecords.end() ? &*found : nullptr;
}

TPinKeeper::TPinRecord* TPinKeeper::Record(TWindowHandle Window) {
    return const_cast<TPinRecord*>(std::as_const(*this).Record(Window));
}

std::vector<TWindowHandle> TPinKeeper::Pinned() const {
    std::vector<TWindowHandle> windows;
    windows.reserve(size_t(FTopmostList.Count()));
    for (int32_t i = 0; i < FTopmostList.Count(); ++i)
        windows.push_back(TWindowHandle(FTopmostList.Get(i)));
    return windows;
}

bool TPinKeeper::Toggle(TWindowHandle Window) {
    // The shell is never a target (F8 with the desktop in front after Win+D, a pick on the taskbar): the
    // registry is left as it is.
    if (FShell.Contains(Window))
        return IsPinned(Window);
    const bool pinned = ToggleTarget(Window);
    // After the request, which is what the user waits for: a shell that restarted has new windows.
    FShell.FindIfOlderThan(ShellAgeMs);
    return pinned;
}

bool TPinKeeper::ToggleTarget(TWindowHandle Window) {
    // The quick wait of a pin lets handlers run, and one may toggle again. Another window's toggle may go
    // ahead; this window's is refused, so the two never interleave. The check leaves a window alone while its
    // toggle runs.
    if (Toggling(Window))
        return IsPinned(Window);
    // A handle now of another window is not the window pinned here: the stranger is pinned afresh, never
    // unpinned on its predecessor's account.
    if (TPinRecord* record = Record(Window); record && FCalls.IdentityOf(Window) != record->Identity) {
        Remove(Window);
        Changed(Window, TPinChange::Forgotten);
    }
    FToggling.push_back(Window);
    // Toggles that run during the wait end before this one resumes, so this window is always the last entry.
    TScopeExit done([this] { FToggling.pop_back(); });
    if (Record(Window)) {
        Unpin(Window);
        return false;
    }
    return Pin(Window);
}

bool TPinKeeper::Pin(TWindowHandle Window) {
    // A window on top without a pin's mark is there by its own program's choice and keeps its band when the
    // pin ends; one with the mark of a band given by a copy of the program (pins outlive it) goes back, and
    // so does one this run asked out of the band that has not left it yet: it is still in the band by our
    // doing. The mark goes on before the request, so that a window in the band by our doing always carries
    // it.
    // Each question once, and only what the answer needs: a window out of the band is put there by us
    // whatever its mark says, which is then not read.
    const bool inBand = FCalls.InTopmostBand(Window);
    const uint64_t before = inBand ? FCalls.PinMark(Window) : 0;
    const Marks::TPinMark mark = Marks::DecodePinMark(before);
    // In the band by the pin of a copy that has ended since this one started: taken up, the toggle is the
    // unpin the user sees it as.
    if (inBand && EndedCopys(mark)) {
        TakeUp(Window, mark.Band);
        Unpin(Window);
        return false;
    }
    const bool ownBand = inBand && mark.Band != Marks::TBand::Band && !DemotedLately(Window, inBand);
    FCalls.SetPinMark(Window,
                      Marks::EncodePinMark(ownBand ? Marks::TBand::OwnBand : Marks::TBand::Band, FCopy));
    // The request goes first: it is what F8's user waits for. A closed window, or the null handle F8 sees
    // with no foreground window, fails it and is nothing to pin, nor to say anything of.
    if (!FCalls.RequestBand(Window, true, true)) {
        const DWORD error = ::GetLastError();
        FCalls.SetPinMark(Window, before);
        if (FCalls.IsAlive(Window)) {
            Trace(L"window %08X: the topmost band was refused; not pinned", Window);
            Changed(Window, TPinChange::Refused,
                    error == ERROR_ACCESS_DENIED ? TRefusal::AccessDenied : TRefusal::KeptItsBand);
        }
        return false;
    }
    // A window that shows the band within a moment is confirmed at once; any other is recorded as asked and
    // left to the check to confirm or to give up: on Windows another program's window handles its queued
    // request after whatever is sent to it, so no answer tells that the request landed. The registry follows
    // the wait, which leaves the window manager and the target to themselves meanwhile; the wait lets sent
    // messages in, and a window of this thread has moved already, so handlers may have pinned it meanwhile.
    const bool landed = FCalls.WaitForBand(Window, true, ::GetTickCount64() + WindowManager::QuickAnswerMs);
    if (!Record(Window)) {
        Add(Window, ownBand);
        Changed(Window, TPinChange::Toggled);
    }
    if (TPinRecord* record = Record(Window); record && landed)
        Back(*record, FCalls.Now());
    return IsPinned(Window);
}

bool TPinKeeper::OwnBand(TWindowHandle Window) {
    const TPinRecord* record = Record(Window);
    return record && record->OwnBand;
}

void TPinKeeper::Demote(TWindowHandle Window, bool Activate) {
    if (!FCalls.RequestBand(Window, false, Activate)) {
        if (FCalls.IsAlive(Window))
            Trace(L"window %08X: leaving the topmost band was refused", Window);
        return;
    }
    FDemoted[FNextDemoted++ % FDemoted.size()] = {Window, FCalls.Now()};
}

bool TPinKeeper::DemotedLately(TWindowHandle Window, bool InBand) {
    const ULONGLONG now = FCalls.Now();
    bool lately = false;
    for (TDemoted& demoted : FDemoted) {
        if (demoted.Window != Window)
            continue;
        // Once seen out of the band, or long after, the request has landed: what shows is the window's own.
        if (!InBand || now - demoted.At >= ReturnMemoryMs)
            demoted = {};
        else
            lately = true;
    }
    return lately;
}

void TPinKeeper::Unpin(TWindowHandle Window) {
    // The window's own move is asked for first: it is what the user waits for. A window that was on top by
    // its own program's choice stays there: the pin only leaves the registry.
    const bool ownBand = OwnBand(Window);
    if (!ownBand)
        Demote(Window, true);
    // Windows keeps owned windows in their owner's band and demotes an owner with an owned window, so an
    // owner tree has one pin state: every pinned window of the tree goes with the one asked for.
    // The owners are asked only when another window is pinned: each question would meet the window's move.
    const TWindowHandle root = FRecords.size() > 1 ? FCalls.RootOwnerOf(Window) : 0;
    std::vector<TWindowHandle> tree;
    for (const TWindowHandle pinned : Pinned())
        if (pinned == Window || (root && FCalls.RootOwnerOf(pinned) == root))
            tree.push_back(pinned);
    for (const TWindowHandle window : tree)
        if (window != Window && !OwnBand(window))
            Demote(window, false);
    // As with a pin, the screen is given a moment to catch up with the toggle, and the keeping winds down
    // after it, leaving the window manager and the windows to themselves meanwhile. No check runs during the
    // wait (it comes by posted messages, the wait lets only sent ones in), and a toggle of this window is
    // refused, so the registry is final before any check could see the windows out of the band.
    if (!ownBand)
        FCalls.WaitForBand(Window, false, ::GetTickCount64() + WindowManager::QuickAnswerMs);
    for (const TWindowHandle window : tree) {
        Remove(window);
        Changed(window, TPinChange::Toggled);
    }
}

void TPinKeeper::UnpinAll() {
    std::vector<TWindowHandle> windows = Pinned();
    std::erase_if(windows, [this](TWindowHandle Window) { return !IsPinned(Window) || Toggling(Window); });
    for (const TWindowHandle window : windows)
        if (!OwnBand(window))
            Demote(window, false);
    for (const TWindowHandle window : windows)
        Remove(window);
    // The handlers told last, with the registry final: they may wait on the windows.
    for (const TWindowHandle window : windows)
        Changed(window, TPinChange::Toggled);
}

void TPinKeeper::Back(TPinRecord& Record, ULONGLONG Now) {
    Record.Departed = false;
    if (!Record.Awaited)
        return;
    Record.Awaited = false;
    Record.Confirmed = true;
    Record.FirstAnswerAt = 0;
    Record.BackAt = Now;
}

void TPinKeeper::Check() {
    const ULONGLONG now = FCalls.Now();
    const bool wholeCheck = FChecks++ % IdentityEveryChecks == 0;
    // Nothing here waits on another thread, and no record is held across a call that may run handlers.
    for (const TWindowHandle window : Pinned()) {
        TPinRecord* record = Record(window);
        if (!record || Toggling(window))
            continue;
        // A closed window has no thread; a handle given to a new window has another one. Neither is the
        // window pinned here, and no stranger is put on top.
        const bool inBand = FCalls.InTopmostBand(window);
        if ((!inBand || record->Awaited || wholeCheck) && FCalls.IdentityOf(window) != record->Identity) {
            Remove(window);
            Changed(window, TPinChange::Forgotten);
            continue;
        }
        if (inBand) {
            Back(*record, now);
            continue;
        }
        // Out of the band. Whether it left or has not come yet, nothing is decided before it answers: a busy
        // or hung window is neither pushed again nor given up.
        if (!record->Awaited)
            record->Departed = true;
        Probe(window);
    }
}

void TPinKeeper::Probe(TWindowHandle Window) {
    TPinRecord* record = Record(Window);
    if (!record || record->Probing)
        return;
    record->Probing = FCalls.Probe(Window, ProbeAnswered);
}

void TPinKeeper::Answered(TWindowHandle Window) {
    // Every keeper of the thread hears every answer: one that sent no probe to the window has nothing to
    // learn from it.
    TPinRecord* record = Record(Window);
    if (!record || !record->Probing)
        return;
    record->Probing = false;
    // A stranger under the handle is the check's to forget.
    if (Toggling(Window) || FCalls.IdentityOf(Window) != record->Identity)
        return;
    const ULONGLONG now = FCalls.Now();
    if (FCalls.InTopmostBand(Window)) {
        Back(*record, now);
        return;
    }
    if (record->Departed) {
        Departure(Window, now);
        return;
    }
    if (!record->Awaited)
        return;
    // The thread runs, so it has had the request since its first answer; one that goes on running without
    // taking it refuses it.
    if (record->FirstAnswerAt == 0) {
        record->FirstAnswerAt = now;
        return;
    }
    if (now - record->FirstAnswerAt < RefuseAfterMs)
        return;
    const bool confirmed = record->Confirmed;
    Remove(Window);
    if (confirmed) {
        Trace(L"window %08X did not come back to the topmost band; let go", Window);
        Changed(Window, TPinChange::LetGo);
    } else {
        Trace(L"window %08X kept its band; not pinned", Window);
        Changed(Window, TPinChange::Refused, TRefusal::KeptItsBand);
    }
}

void TPinKeeper::Departure(TWindowHandle Window, ULONGLONG Now) {
    TPinRecord& record = *Record(Window);
    // A window put back now would rise above whatever holds the put-backs (the picker's window over the
    // screen); the departure stays, and the check after the hold asks again.
    if (FHoldPutBacks)
        return;
    record.Departed = false;
    // Only departures soon after each return make a row; a window that stayed a while starts afresh.
    record.Departures =
        record.Departures > 0 && Now - record.BackAt < ReturnMemoryMs ? record.Departures + 1 : 1;
    if (record.Departures >= DeparturesToLetGo) {
        // The program never fights a window that insists, however slowly it does.
        Trace(L"window %08X kept leaving the topmost band; let go", Window);
        Remove(Window);
        Changed(Window, TPinChange::LetGo);
        return;
    }
    // One request a departure: until the window is seen back, it is awaited, never asked again. A window
    // that left a band of its own and is put back is in the band by our doing from now on.
    record.Awaited = true;
    record.FirstAnswerAt = 0;
    record.OwnBand = false;
    FCalls.SetPinMark(Window, Marks::EncodePinMark(Marks::TBand::Band, FCopy));
    if (!FCalls.RequestBand(Window, true, false) && Record(Window)) {
        Trace(L"window %08X: the topmost band was refused; let go", Window);
        Remove(Window);
        Changed(Window, TPinChange::LetGo);
    }
}

void TPinKeeper::Add(TWindowHandle Window, bool OwnBand) {
    for (TDemoted& demoted : FDemoted)
        if (demoted.Window == Window)
            demoted = {};
    FRecords.push_back({Window, FCalls.IdentityOf(Window), OwnBand});
    FTopmostList.Add(HandleToInt64(Window));
    StartKeeping();
}

void TPinKeeper::Remove(TWindowHandle Window) {
    const TPinRecord* record = Record(Window);
    if (!record)
        return;
    // The mark goes with the pin, from the window pinned here and never from a stranger under its handle;
    // after the window's move, so that a window in the band by our doing never lacks it.
    if (FCalls.IdentityOf(Window) == record->Identity)
        FCalls.SetPinMark(Window, 0);
    // The records stand in the registry's order, one for each entry, so the record's place is the entry's.
    const auto index = int32_t(record - FRecords.data());
    FRecords.erase(FRecords.begin() + index);
    FTopmostList.Delete(index);
    if (FTopmostList.Count() == 0)
        StopKeeping();
}

void TPinKeeper::Changed(TWindowHandle Window, TPinChange Change, TRefusal Refusal) {
    if (OnChange)
        OnChange(Window, Change, Refusal);
}

void TPinKeeper::Trace(const wchar_t* Format, TWindowHandle Window) {
    const ULONGLONG now = FCalls.Now();
    std::erase_if(FTraced, [now](const TTraced& Traced) { return now - Traced.At >= TraceQuietMs; });
    for (const TTraced& traced : FTraced)
        if (traced.Window == Window && traced.Format == Format)
            return;
    FTraced.push_back({Window, Format, now});
    // user32's formatter, as the trace's own: the library's would bring the whole wide printf along.
    wchar_t line[160];
    ::wsprintfW(line, Format, unsigned(Window));
    DebugTrace(line, 0);
}

void TPinKeeper::StartKeeping() {
    if (FKeeping)
        return;
    FKeeping = true;
    if (!::SetTimer(FWindow.get(), KeepTimerId, CheckIntervalMs, nullptr))
        DebugTrace(L"the check of pinned windows has no timer");
    // Harmless where the platform stays silent about other threads' windows (Wine); on Windows they bring a
    // departure to the check at once. The program's own windows are left to the timer.
    for (const DWORD event : BandEvents) {
        if (HWINEVENTHOOK hook = ::SetWinEventHook(event, event, nullptr, BandNotice, 0, 0,
                                                   WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS))
            FHooks.emplace_back(hook);
        else
            DebugTrace(L"a notice of band changes could not be hooked: the check alone notices them");
    }
}

void TPinKeeper::StopKeeping() {
    if (!FKeeping)
        return;
    FKeeping = false;
    ::KillTimer(FWindow.get(), KeepTimerId);
    FHooks.clear();
}

void TPinKeeper::TakeUpEarlierPins(const std::vector<TWindowHandle>& Windows) {
    for (const TWindowHandle window : Windows) {
        const uint64_t value = FCalls.PinMark(window);
        if (value == 0 || Record(window))
            continue;
        const Marks::TPinMark mark = Marks::DecodePinMark(value);
        // A running copy's pins are its own, this one's included (a form made again in the same process).
        if (mark.Band != Marks::TBand::None && !EndedCopys(mark))
            continue;
        // A mark is believed only while the window shows what it says: a window out of the band has been let
        // go by someone, and a value never written by the program is anyone's.
        if (mark.Band == Marks::TBand::None || !FCalls.InTopmostBand(window)) {
            FCalls.SetPinMark(window, 0);
            continue;
        }
        TakeUp(window, mark.Band);
        Changed(window, TPinChange::Toggled);
    }
}

bool TPinKeeper::EndedCopys(const Marks::TPinMark& Mark) const {
    return Mark.Band != Marks::TBand::None && !Marks::MadeBy(Mark, FCopy) && !FCalls.CopyRuns(Mark.Copy);
}

void TPinKeeper::TakeUp(TWindowHandle Window, Marks::TBand Band) {
    FCalls.SetPinMark(Window, Marks::EncodePinMark(Band, FCopy));
    Add(Window, Band == Marks::TBand::OwnBand);
    // Seen in the band just now.
    Back(*Record(Window), FCalls.Now());
}

void TPinKeeper::HoldPutBacks(bool Hold) {
    if (FHoldPutBacks == Hold)
        return;
    FHoldPutBacks = Hold;
    // The departures seen meanwhile are asked about again at once.
    if (!Hold && FKeeping)
        ::PostMessageW(FWindow.get(), CM_KEEPPINS, 0, 0);
}
