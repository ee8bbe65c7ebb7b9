// The pinned-window registry, the topmost toggle and the keeping of pins.
#include "PinKeeper.h"
#include "Processes.h"
#include "ScopeExit.h"
#include "DebugTrace.h"
#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

namespace {
// A window's answer to a probe arrives on this thread inside its message loop; it is posted on to the
// keepers' windows, and the keeper whose probe it answers takes it.
void CALLBACK ProbeAnswered(HWND Wnd, UINT, ULONG_PTR, LRESULT) {
    for (HWND keeper = nullptr; (keeper = NextThreadWindow(TPinKeeper::ClassName, keeper));)
        ::PostMessageW(keeper, TPinKeeper::CM_PINANSWER, reinterpret_cast<WPARAM>(Wnd), 0);
}

} // namespace

TPinKeeper::TPinKeeper(uint64_t Copy) : FCopy(Copy) {
    FWindow.reset(CreateMessageWindow(ClassName, this));
    if (!FWindow)
        DebugTrace(L"the keeper of pins has no window: pins are not kept");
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

void TPinKeeper::NoticeCame() {
    if (!FKeeping)
        return;
    ++FNoticesTaken;
    // Bursts (a drag, a new foreground window) become one check: a notice already waiting is not posted
    // again.
    MSG waiting;
    if (!::PeekMessageW(&waiting, FWindow.get(), CM_KEEPPINS, CM_KEEPPINS,
                        PM_NOREMOVE | PM_NOYIELD | PM_QS_POSTMESSAGE))
        ::PostMessageW(FWindow.get(), CM_KEEPPINS, 0, 0);
}

TPinKeeper::~TPinKeeper() {
    // Nothing is unpinned: windows pinned here stay pinned after the program ends.
    StopKeeping();
    for (int32_t i = 0; i < FTopmostList.Count(); ++i)
        delete FTopmostList.Objects(i);
}

bool TPinKeeper::Toggling(TWindowHandle Window) const {
    return std::find(FToggling.begin(), FToggling.end(), Window) != FToggling.end();
}

bool TPinKeeper::IsPinned(TWindowHandle Window) const {
    const TPinRecord* record = Record(Window);
    return record && FCalls.IdentityOf(Window) == record->Identity;
}

TPinKeeper::TPinRecord* TPinKeeper::Record(TWindowHandle Window) const {
    const int32_t index = FTopmostList.IndexOf(HandleToInt64(Window));
    // Every entry carries the record the keeper attached to it.
    return index >= 0 ? static_cast<TPinRecord*>(FTopmostList.Objects(index)) : nullptr;
}

std::vector<TWindowHandle> TPinKeeper::Pinned() const {
    std::vector<TWindowHandle> windows;
    windows.reserve(size_t(FTopmostList.Count()));
    for (int32_t i = 0; i < FTopmostList.Count(); ++i)
        windows.push_back(TWindowHandle(FTopmostList.Get(i)));
    return windows;
}

PinLife::TMarkOwner TPinKeeper::OwnerOf(const Marks::TPinMark& Mark) const {
    if (Mark.Origin == Marks::TBandOrigin::None)
        return PinLife::TMarkOwner::None;
    switch (Marks::CopyStateOf(Mark.Copy, FCopy, FCalls.CopyRuns)) {
    case Marks::TCopyState::ThisCopy:
        return PinLife::TMarkOwner::ThisCopy;
    case Marks::TCopyState::Running:
        return PinLife::TMarkOwner::RunningCopy;
    case Marks::TCopyState::Ended:
        break;
    }
    return PinLife::TMarkOwner::EndedCopy;
}

bool TPinKeeper::Toggle(TWindowHandle Window, bool HigherRights) {
    // The quick wait of a pin lets handlers run, and one may toggle again. Another window's toggle may go
    // ahead; this window's is refused, so the two never interleave. The check leaves a window alone while its
    // toggle runs.
    if (Toggling(Window))
        return IsPinned(Window);
    // A handle now of another window is not the window pinned here: the stranger is pinned afresh, never
    // unpinned on its predecessor's account.
    if (TPinRecord* record = Record(Window); record && FCalls.IdentityOf(Window) != record->Identity) {
        Remove(Window, false);
        Changed(Window, TPinChange::Forgotten);
    }
    if (HigherRights && !Record(Window)) {
        const PinLife::TDecision refused = PinLife::PinRefused(true, FCalls.IsAlive(Window));
        if (refused.Has(PinLife::Say))
            Changed(Window, refused.Change, refused.Refusal);
        return false;
    }
    FToggling.push_back(Window);
    // Toggles that run during the wait end before this one resumes, so this window is always the last entry.
    TScopeExit done([this] { FToggling.pop_back(); });
    return Record(Window) ? Unpin(Window) : Pin(Window);
}

bool TPinKeeper::Pin(TWindowHandle Window) {
    // Each question once, and only what the rule needs: the mark of a window out of the band says nothing of
    // whose band it is, and is not read.
    const bool inBand = FCalls.InTopmostBand(Window);
    // Seen out of the band, the window has carried out any demotion of ours; the others' are the check's.
    if (!inBand)
        FDemotions.Forget(uint64_t(Window));
    const uint64_t before = inBand ? FCalls.PinMark(Window) : 0;
    const Marks::TPinMark mark = Marks::DecodePinMark(before);
    PinLife::TPin life;
    const PinLife::TDecision decision = PinLife::PinAsked(
        {inBand, inBand ? OwnerOf(mark) : PinLife::TMarkOwner::None, mark.Origin, FDemotions.Pending(Window)},
        life);
    if (!decision.Has(PinLife::Record)) {
        // An ended copy's pin, unpinned as its line offered: taken up first, so that a refusal keeps it. One
        // whose mark this copy cannot write over is a pin of higher rights.
        if (TakeUpIfEnded(Window))
            return Unpin(Window);
        if (FCalls.IsAlive(Window))
            Changed(Window, TPinChange::Refused, TRefusal::AccessDenied);
        return false;
    }
    // The mark before the request, so that a window in the band by our doing always bears it. A mark the
    // system will not let this copy write (a window of higher rights) would leave a pin it cannot keep.
    const Marks::TBandOrigin band =
        decision.Has(PinLife::MarkOwnChoice) ? Marks::TBandOrigin::OwnChoice : Marks::TBandOrigin::ByPin;
    if (!FCalls.SetPinMark(Window, Marks::EncodePinMark(band, FCopy))) {
        const PinLife::TDecision refused = PinLife::PinRefused(true, FCalls.IsAlive(Window));
        if (refused.Has(PinLife::Say))
            Changed(Window, refused.Change, refused.Refusal);
        return false;
    }
    // The request is what F8's user waits for. A closed window, or the null handle F8 sees with no
    // foreground window, fails it and is nothing to pin, nor to say anything of.
    if (!FCalls.RequestBand(Window, true, true)) {
        const DWORD error = ::GetLastError();
        FCalls.SetPinMark(Window, before);
        const PinLife::TDecision refused =
            PinLife::PinRefused(error == ERROR_ACCESS_DENIED, FCalls.IsAlive(Window));
        if (refused.Has(PinLife::Say)) {
            Trace(L"window %08X: the topmost band was refused; not pinned", Window);
            Changed(Window, refused.Change, refused.Refusal);
        }
        return false;
    }
    // A window that shows the band within a moment is confirmed at once; any other is recorded as asked and
    // left to the check: on Windows another program's window handles its queued request after whatever is
    // sent to it, so no answer tells that the request landed. The wait lets sent messages in, and a window
    // of this thread has moved already, so handlers may have pinned it meanwhile.
    const bool landed = FCalls.WaitForBand(Window, true, OtherWindows::QuickAnswerMs);
    if (!Record(Window)) {
        Add(Window, life);
        Changed(Window, decision.Change);
    }
    if (TPinRecord* record = Record(Window); record && landed)
        record->Life.Back(FCalls.Now());
    return IsPinned(Window);
}

DWORD TPinKeeper::Demote(TWindowHandle Window, bool Activate) {
    if (FCalls.RequestBand(Window, false, Activate)) {
        FDemotions.Remember(uint64_t(Window));
        return ERROR_SUCCESS;
    }
    // A seam's refusal may leave no error behind; it is a refusal all the same.
    const DWORD error = std::max<DWORD>(::GetLastError(), ERROR_INVALID_FUNCTION);
    if (FCalls.IsAlive(Window))
        Trace(L"window %08X: leaving the topmost band was refused", Window);
    return error;
}

bool TPinKeeper::Unpin(TWindowHandle Window) {
    const TPinRecord* record = Record(Window);
    if (!record)
        return false;
    const PinLife::TDecision decision = PinLife::UnpinAsked(record->Life);
    // The window's own move is asked for first: it is what the user waits for. One the system will not move
    // stays pinned, and the user hears why; a closed one is let go.
    if (decision.Has(PinLife::AskNormal)) {
        const DWORD error = Demote(Window, true);
        if (error != ERROR_SUCCESS && FCalls.IsAlive(Window)) {
            const PinLife::TDecision refused = PinLife::UnpinRefused(error == ERROR_ACCESS_DENIED);
            Changed(Window, refused.Change, refused.Refusal);
            return IsPinned(Window);
        }
    }
    // Windows keeps owned windows in their owner's band and demotes an owner with an owned window, so an
    // owner tree has one pin state: every pinned window of the tree goes with the one asked for.
    // The owners are asked only when another window is pinned: each question would meet the window's move.
    const TWindowHandle root = FTopmostList.Count() > 1 ? FCalls.RootOwnerOf(Window) : 0;
    std::vector<TWindowHandle> tree;
    for (const TWindowHandle pinned : Pinned())
        if (pinned == Window || (root && FCalls.RootOwnerOf(pinned) == root))
            tree.push_back(pinned);
    for (const TWindowHandle window : tree)
        if (window != Window && AsksNormalBand(window))
            Demote(window, false);
    // As with a pin, the screen is given a moment to catch up with the toggle. No check runs during the wait
    // (it comes by posted messages, the wait lets only sent ones in), and a toggle of this window is refused,
    // so the registry is final before any check could see the windows out of the band.
    if (decision.Has(PinLife::AskNormal))
        FCalls.WaitForBand(Window, false, OtherWindows::QuickAnswerMs);
    for (const TWindowHandle window : tree) {
        Remove(window, decision.Has(PinLife::Unmark));
        Changed(window, decision.Change);
    }
    return false;
}

bool TPinKeeper::AsksNormalBand(TWindowHandle Window) const {
    // Looked up afresh for each window: a request to a window of this thread runs handlers of ours.
    const TPinRecord* record = Record(Window);
    return record && PinLife::UnpinAsked(record->Life).Has(PinLife::AskNormal);
}

void TPinKeeper::UnpinAll() {
    std::vector<TWindowHandle> windows = Pinned();
    std::erase_if(windows, [this](TWindowHandle Window) { return !IsPinned(Window) || Toggling(Window); });
    for (const TWindowHandle window : windows)
        if (AsksNormalBand(window))
            Demote(window, false);
    for (const TWindowHandle window : windows)
        Remove(window, true);
    // The handlers told last, with the registry final: they may wait on the windows.
    for (const TWindowHandle window : windows)
        Changed(window, TPinChange::Toggled);
}

PinLife::TPinnedLook TPinKeeper::LookOf(TWindowHandle Window, const TPinRecord& Record,
                                        bool AskIdentity) const {
    PinLife::TPinnedLook look;
    look.InBand = FCalls.InTopmostBand(Window);
    // A closed window has no thread; a handle given to a new window has another one.
    look.SameWindow = !(AskIdentity || !look.InBand) || FCalls.IdentityOf(Window) == Record.Identity;
    look.OurMark = Marks::MadeBy(Marks::DecodePinMark(FCalls.PinMark(Window)), FCopy);
    return look;
}

void TPinKeeper::Check() {
    const uint64_t now = FCalls.Now();
    const bool wholeCheck = FChecks++ % IdentityEveryChecks == 0;
    FDemotions.ForgetLanded([this](uint64_t Demoted) {
        return !FCalls.InTopmostBand(TWindowHandle(Demoted)) || !FCalls.IsAlive(TWindowHandle(Demoted));
    });
    // Nothing here waits on another thread, and no record is held across a call that may run handlers.
    for (const TWindowHandle window : Pinned()) {
        TPinRecord* record = Record(window);
        if (!record || Toggling(window))
            continue;
        const PinLife::TPinnedLook look = LookOf(window, *record, record->Life.Awaited || wholeCheck);
        Carry(window, PinLife::Looked(look, record->Life, now));
    }
}

void TPinKeeper::Carry(TWindowHandle Window, const PinLife::TDecision& Decision) {
    if (Decision.Has(PinLife::Probe))
        Probe(Window);
    if (Decision.Has(PinLife::AskBand)) {
        FCalls.SetPinMark(Window, Marks::EncodePinMark(Marks::TBandOrigin::ByPin, FCopy));
        if (!FCalls.RequestBand(Window, true, false)) {
            Trace(L"window %08X: the topmost band was refused; let go", Window);
            Carry(Window, PinLife::PutBackRefused());
            return;
        }
    }
    if (Decision.Has(PinLife::Drop)) {
        switch (Decision.Change) {
        case TPinChange::LetGo:
            Trace(L"window %08X left the topmost band for good, or another copy took it over; let go",
                  Window);
            break;
        case TPinChange::Refused:
            Trace(L"window %08X kept its band; not pinned", Window);
            break;
        default:
            break;
        }
        Remove(Window, Decision.Has(PinLife::Unmark));
        Changed(Window, Decision.Change, Decision.Refusal);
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
    if (Toggling(Window))
        return;
    const PinLife::TPinnedLook look = LookOf(Window, *record, true);
    Carry(Window, PinLife::Answered(look, record->Life, FCalls.Now(), FHoldPutBacks));
}

void TPinKeeper::Add(TWindowHandle Window, const PinLife::TPin& Life) {
    FDemotions.Forget(uint64_t(Window));
    auto record = std::make_unique<TPinRecord>();
    record->Identity = FCalls.IdentityOf(Window);
    record->Life = Life;
    FTopmostList.AddObject(HandleToInt64(Window), record.get());
    static_cast<void>(record.release());
    StartKeeping();
}

void TPinKeeper::Remove(TWindowHandle Window, bool Unmark) {
    const int32_t index = FTopmostList.IndexOf(HandleToInt64(Window));
    if (index < 0)
        return;
    std::unique_ptr<TObject> record(FTopmostList.Objects(index));
    // The mark goes with the pin, from the window pinned here and never from a stranger under its handle;
    // after the window's move, so that a window in the band by our doing never lacks it.
    if (Unmark && FCalls.IdentityOf(Window) == static_cast<TPinRecord*>(record.get())->Identity)
        FCalls.SetPinMark(Window, 0);
    FTopmostList.Delete(index);
    if (FTopmostList.Count() == 0)
        StopKeeping();
}

void TPinKeeper::Changed(TWindowHandle Window, TPinChange Change, TRefusal Refusal) {
    if (OnChange)
        OnChange(Window, Change, Refusal);
}

void TPinKeeper::Trace(const wchar_t* Format, TWindowHandle Window) {
    FTraced(Format, unsigned(Window), FCalls.Now());
}

void TPinKeeper::StartKeeping() {
    if (FKeeping)
        return;
    FKeeping = true;
    if (!::SetTimer(FWindow.get(), KeepTimerId, CheckIntervalMs, nullptr))
        DebugTrace(L"the check of pinned windows has no timer");
    // Harmless where the platform stays silent about other threads' windows (Wine); on Windows they bring a
    // departure to the check at once.
    FHooks = BandNotices::Hook();
}

void TPinKeeper::StopKeeping() {
    if (!FKeeping)
        return;
    FKeeping = false;
    ::KillTimer(FWindow.get(), KeepTimerId);
    FHooks.clear();
}

void TPinKeeper::TakeUpEarlierPins(const std::vector<TWindowHandle>& Windows) {
    CopyEnded();
    for (const TWindowHandle window : Windows)
        TakeUpIfEnded(window);
}

bool TPinKeeper::CopyEnded() {
    std::vector<uint64_t> running = FCalls.RunningCopies();
    std::erase_if(running, [this](uint64_t Copy) { return Marks::SameCopy(Copy, FCopy); });
    bool ended = false;
    for (const uint64_t copy : FOtherCopies)
        ended = ended || std::find(running.begin(), running.end(), copy) == running.end();
    FOtherCopies = std::move(running);
    return ended;
}

void TPinKeeper::LookAtAll(const std::vector<TWindowHandle>& Windows) {
    if (!CopyEnded())
        return;
    for (const TWindowHandle window : Windows)
        LookAt(window);
}

void TPinKeeper::LookAt(TWindowHandle Window) {
    if (!Toggling(Window))
        TakeUpIfEnded(Window);
}

bool TPinKeeper::TakeUpIfEnded(TWindowHandle Window) {
    if (Record(Window))
        return false;
    const uint64_t value = FCalls.PinMark(Window);
    if (value == 0)
        return false;
    const Marks::TPinMark mark = Marks::DecodePinMark(value);
    const PinLife::TMarkOwner owner = OwnerOf(mark);
    // A running copy met here is watched for its end by the looks at many windows.
    if (owner == PinLife::TMarkOwner::RunningCopy &&
        std::find(FOtherCopies.begin(), FOtherCopies.end(), mark.Copy) == FOtherCopies.end())
        FOtherCopies.push_back(mark.Copy);
    const bool inBand = owner == PinLife::TMarkOwner::EndedCopy && FCalls.InTopmostBand(Window);
    switch (PinLife::TakeUpOf(true, owner, inBand)) {
    case PinLife::TTakeUp::Leave:
        return false;
    case PinLife::TTakeUp::RemoveMark:
        FCalls.SetPinMark(Window, 0);
        return false;
    case PinLife::TTakeUp::TakeUp:
        break;
    }
    if (!FCalls.SetPinMark(Window, Marks::EncodePinMark(mark.Origin, FCopy)))
        return false;
    Add(Window, PinLife::TakenUp(mark.Origin, FCalls.Now()));
    Changed(Window, TPinChange::Toggled);
    return true;
}

void TPinKeeper::HoldPutBacks(bool Hold) {
    if (FHoldPutBacks == Hold)
        return;
    FHoldPutBacks = Hold;
    // The departures seen meanwhile are asked about again at once.
    if (!Hold && FKeeping)
        ::PostMessageW(FWindow.get(), CM_KEEPPINS, 0, 0);
}
