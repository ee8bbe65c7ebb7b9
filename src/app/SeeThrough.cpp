// See-through pins, the giving back of each window's own transparency, and the unit's thread that makes the
// changes that wait on the window.
//
// The unit's thread. A style change of another thread's window waits on that window without a bound, so the
// changes are made here, off the user interface thread. The thread is a plain Win32 thread (CreateThread,
// not the C++ library's: the program links no thread library), and it keeps to what needs no more than that:
// Win32 calls through its struct of calls, DebugTrace for a failure it carries on after, the interlocked
// count of the state it shares. It throws nothing (its function is noexcept and so is everything it calls),
// and it allocates nothing, so the user interface thread never waits on it for longer than a copy of one
// request takes.
//
// The records. Only this thread reads and writes a window's see-through records, so a request never meets a
// record the other thread is changing: it reads the window's own look from the record it wrote, removes the
// record once the look is given back, and keeps it where the give-back failed, for the next start. The user
// interface thread keeps only the levels the user chose, and asks of a record only whether a window carries
// one, before it hands the window to this thread.
#include "SeeThrough.h"
#include "DebugTrace.h"
#include "ScopeExit.h"
#include "SysUtils.h"
#include "Waits.h"
#include <algorithm>
#include <optional>

namespace {
const wchar_t SeeThroughClassName[] = L"KestrowSeeThroughWindow";
using TCalls = TSeeThrough::TWindowCalls;
} // namespace

// What the unit's thread shares with the object. The object and the thread each own it jointly, and whichever
// lets go last frees it: the object at its end, or the thread when a window held it past the object's end.
struct TSeeThrough::TShared {
    struct TJob {
        TWindowHandle Window = 0;
        TJobKind Kind = TJobKind::GiveBack;
        int Percent = 100;
        uint32_t Request = 0;
    };
    SRWLOCK Lock = SRWLOCK_INIT;
    // Filled by the object's thread under the lock; the unit's thread takes them in order from Taken on and
    // empties the list, keeping its room, once it has taken the last, so it allocates nothing.
    std::vector<TJob> Jobs;
    size_t Taken = 0;
    bool Stop = false;
    // The object's window, for refusals; null once the object has ended.
    HWND Answer = nullptr;
    uint64_t Copy = 0;
    TCalls Calls;
    // Auto-reset: a job or the stop came. Manual-reset: no job waits or runs.
    TUniqueKernelHandle Wake;
    TUniqueKernelHandle Idle;
};

namespace {
using TJob = TSeeThrough::TShared::TJob;

void RemoveRecord(const TCalls& Calls, TWindowHandle Window) {
    Calls.RemoveRecord(Window, TSeeThrough::OwnStateProperty);
    Calls.RemoveRecord(Window, TSeeThrough::CopyProperty);
}

// The look the window shows; nothing for a layered window without attributes (it paints its own per-pixel
// alpha). Reads only what the window server keeps.
std::optional<Marks::TLook> ShownLook(const TCalls& Calls, TWindowHandle Window) {
    if (!Calls.IsLayered(Window))
        return Marks::TLook{};
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    if (!Calls.LayeredAttributes(Window, key, alpha, flags))
        return std::nullopt;
    return Marks::TLook{true, uint32_t(key), alpha, uint32_t(flags)};
}

// The own look a window's record gives, believed only while it is a value the program writes and the window
// still shows a look the program set over it. Any other record is removed and the window left as it is: a
// record is anyone's to write, and a window whose program changed its look since has a look of its own.
std::optional<Marks::TLook> VouchedRecord(const TCalls& Calls, TWindowHandle Window) {
    const uint64_t value = Calls.Record(Window, TSeeThrough::OwnStateProperty);
    const std::optional<Marks::TLook> own = value ? Marks::DecodeOwnLook(value) : std::nullopt;
    const std::optional<Marks::TLook> shown = own ? ShownLook(Calls, Window) : std::nullopt;
    if (own && shown && Marks::ShowsProgramsLook(*shown, *own))
        return own;
    if (value || Calls.Record(Window, TSeeThrough::CopyProperty)) {
        DebugTrace(L"See-through: a record the window does not bear out removed", 0);
        RemoveRecord(Calls, Window);
    }
    return std::nullopt;
}

// The window's own state comes back; the record goes with it, or stays, for the next start, on a window that
// does not answer or a change the window manager refused.
void GiveBack(const TCalls& Calls, TWindowHandle Window, const Marks::TLook& Own) noexcept {
    if (Own.Layered || !Calls.IsLayered(Window)) {
        if (Own.Layered && !Calls.SetLayeredAttributes(Window, Own.Key, Own.Alpha, Own.Flags)) {
            DebugTrace(L"See-through: own attributes not given back; record kept");
            return;
        }
        RemoveRecord(Calls, Window);
        return;
    }
    // Its look comes back at once, without asking the window; only the style bit needs its thread.
    if (constexpr Marks::TLook half = Marks::HalfGivenBackLook();
        !Calls.SetLayeredAttributes(Window, half.Key, half.Alpha, half.Flags))
        DebugTrace(L"See-through: not made opaque");
    // A hung window would hold this thread, and every window queued behind it, for good.
    if (!Calls.Answers(Window)) {
        DebugTrace(L"See-through: no answer; record kept", 0);
        return;
    }
    if (!Calls.SetLayeredStyle(Window, false)) {
        DebugTrace(L"See-through: layered style kept; record kept");
        return;
    }
    RemoveRecord(Calls, Window);
}

// False when the window did not take the transparency; what it took of it is undone then.
bool MakeSeeThrough(const TCalls& Calls, TWindowHandle Window, int Percent, uint64_t Copy) noexcept {
    // The window's own look: its record's, where the window bears it out (it is see-through still, or again,
    // at a level of this or an earlier copy's), or else what it shows now.
    std::optional<Marks::TLook> own = VouchedRecord(Calls, Window);
    const bool recorded = own.has_value();
    if (!own)
        own = ShownLook(Calls, Window);
    if (!own) {
        DebugTrace(L"See-through: draws its own transparency; not changed", 0);
        return false;
    }
    // Recorded on the window before anything changes, so that the state comes back after any end of the
    // program. The copy goes first: a look at earlier runs that meets the window between the two writes then
    // finds it this copy's.
    if (!Calls.SetRecord(Window, TSeeThrough::CopyProperty, Marks::MarkedCopy(Copy)))
        DebugTrace(L"See-through: copy not recorded");
    if (!recorded && !Calls.SetRecord(Window, TSeeThrough::OwnStateProperty, Marks::EncodeOwnLook(*own))) {
        DebugTrace(L"See-through: own look not recorded; not changed");
        RemoveRecord(Calls, Window);
        return false;
    }
    if (!Calls.IsLayered(Window)) {
        if (!Calls.Answers(Window)) {
            DebugTrace(L"See-through: no answer; not changed", 0);
            RemoveRecord(Calls, Window);
            return false;
        }
        if (!Calls.SetLayeredStyle(Window, true)) {
            DebugTrace(L"See-through: layered style refused");
            RemoveRecord(Calls, Window);
            return false;
        }
    }
    // A colour key the window uses stays; only the alpha is ours.
    const Marks::TLook look = Marks::SeeThroughLook(*own, Percent);
    if (!Calls.SetLayeredAttributes(Window, look.Key, look.Alpha, look.Flags)) {
        DebugTrace(L"See-through: transparency refused");
        GiveBack(Calls, Window, *own);
        return false;
    }
    return true;
}

// Gives back a window an ended copy of the program (or one too old to name itself) left see-through, where it
// bears the record out. A record of a copy that runs, this one's included, is that copy's to give back.
void GiveBackEarlier(const TCalls& Calls, TWindowHandle Window, uint64_t ThisCopy) noexcept {
    const uint64_t copy = Calls.Record(Window, TSeeThrough::CopyProperty);
    if (!copy && !Calls.Record(Window, TSeeThrough::OwnStateProperty))
        return;
    if (copy && Marks::CopyStateOf(copy, ThisCopy, Calls.CopyRuns) != Marks::TCopyState::Ended)
        return;
    if (const std::optional<Marks::TLook> own = VouchedRecord(Calls, Window)) {
        DebugTrace(L"A window made see-through by an earlier run gets its own state back", 0);
        GiveBack(Calls, Window, *own);
    }
}

// Carries out one request; false when a window did not take its transparency.
bool Carry(const TSeeThrough::TShared& Shared, const TJob& Job) noexcept {
    if (!Shared.Calls.IsAlive(Job.Window))
        return true;
    switch (Job.Kind) {
    case TSeeThrough::TJobKind::MakeSeeThrough:
        return MakeSeeThrough(Shared.Calls, Job.Window, Job.Percent, Shared.Copy);
    case TSeeThrough::TJobKind::GiveBack:
        // A window this run made see-through whose record it no longer bears out has a look of its own now.
        if (const std::optional<Marks::TLook> own = VouchedRecord(Shared.Calls, Job.Window))
            GiveBack(Shared.Calls, Job.Window, *own);
        return true;
    case TSeeThrough::TJobKind::GiveBackEarlier:
        GiveBackEarlier(Shared.Calls, Job.Window, Shared.Copy);
        return true;
    }
    return true;
}
} // namespace

DWORD WINAPI TSeeThrough::Work(void* Owner) noexcept {
    // The thread's share of the state, handed over by the object; let go when the thread ends.
    auto* owner = static_cast<TJointOwner<TShared>*>(Owner);
    TShared& shared = **owner;
    for (;;) {
        TJob job;
        bool taken = false;
        ::AcquireSRWLockExclusive(&shared.Lock);
        if (shared.Taken < shared.Jobs.size()) {
            job = shared.Jobs[shared.Taken++];
            taken = true;
        } else {
            shared.Jobs.clear();
            shared.Taken = 0;
            ::SetEvent(shared.Idle.get());
        }
        const bool stop = shared.Stop;
        ::ReleaseSRWLockExclusive(&shared.Lock);
        if (!taken) {
            if (stop)
                break;
            ::WaitForSingleObject(shared.Wake.get(), INFINITE);
            continue;
        }
        if (Carry(shared, job))
            continue;
        ::AcquireSRWLockShared(&shared.Lock);
        const bool said = shared.Answer && ::PostMessageW(shared.Answer, CM_SEETHROUGHREFUSED,
                                                          reinterpret_cast<WPARAM>(WndFromHandle(job.Window)),
                                                          LPARAM(job.Request));
        ::ReleaseSRWLockShared(&shared.Lock);
        if (!said)
            DebugTrace(L"See-through: a refusal could not be said");
    }
    delete owner;
    return 0;
}

TSeeThrough::TSeeThrough() = default;

void TSeeThrough::Start() {
    FWindow.reset(CreateMessageWindow(SeeThroughClassName, this));
    // Without it a refusal cannot come back, and the window keeps the level it was asked for in the menu.
    if (!FWindow)
        DebugTrace(L"See-through: no window for refusals");
    TJointOwner<TShared> shared = TJointOwner<TShared>::Make();
    shared->Answer = FWindow.get();
    shared->Copy = FCopy;
    shared->Calls = FCalls;
    shared->Wake.reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    shared->Idle.reset(::CreateEventW(nullptr, TRUE, TRUE, nullptr));
    shared->Jobs.reserve(8);
    // The thread owns its share once it runs.
    auto* threadsShare = new TJointOwner<TShared>(shared.Share());
    if (shared->Wake && shared->Idle)
        FThread.reset(::CreateThread(nullptr, 0, Work, threadsShare, 0, nullptr));
    if (!FThread) {
        DebugTrace(L"The see-through thread could not start");
        delete threadsShare;
        throw Exception(L"Cannot start the see-through thread");
    }
    FShared = std::move(shared);
}

TSeeThrough::~TSeeThrough() {
    // What the owner has not given back goes now. Nothing may leave a destructor: a window whose give-back
    // could not even be queued keeps its record, and the next start gives it back.
    try {
        RestoreAll();
    } catch (...) {
        DebugTrace(L"A see-through window could not be given back at the end", 0);
    }
    if (!FShared)
        return;
    ::AcquireSRWLockExclusive(&FShared->Lock);
    FShared->Stop = true;
    FShared->Answer = nullptr;
    ::ReleaseSRWLockExclusive(&FShared->Lock);
    ::SetEvent(FShared->Wake.get());
    // A plain wait, with what is left of the end's allowance: nothing of ours may run now. A thread still
    // held by a window is left to finish, or to end with the process, and the window keeps its record.
    ::WaitForSingleObject(FThread.get(), FWaitedMs < GiveBackMs ? GiveBackMs - FWaitedMs : 0);
}

void TSeeThrough::SetWindowCalls(TWindowCalls Calls) {
    if (FShared)
        throw Exception(L"The see-through calls are given before its thread starts");
    FCalls = std::move(Calls);
}

TSeeThrough::TChosen* TSeeThrough::Find(TWindowHandle Window) {
    const auto found = std::find_if(FChosen.begin(), FChosen.end(),
                                    [Window](const TChosen& C) { return C.Window == Window; });
    return found == FChosen.end() ? nullptr : &*found;
}

const TSeeThrough::TChosen* TSeeThrough::Find(TWindowHandle Window) const {
    return const_cast<TSeeThrough*>(this)->Find(Window);
}

int TSeeThrough::Level(TWindowHandle Window) const {
    const TChosen* chosen = Find(Window);
    return chosen ? chosen->Level : 100;
}

bool TSeeThrough::CanChange(TWindowHandle Window) const {
    if (Find(Window))
        return true;
    // A layered window without attributes paints its own per-pixel alpha (UpdateLayeredWindow): attributes
    // set on it would replace that picture, and it could never be given back.
    return FCalls.IsAlive(Window) && ShownLook(FCalls, Window).has_value();
}

bool TSeeThrough::Set(TWindowHandle Window, int Percent) {
    if (Percent >= 100) {
        Restore(Window);
        return true;
    }
    const bool chosen = Find(Window) != nullptr;
    if (!chosen && !CanChange(Window))
        return false;
    const uint32_t request = FRequests + 1;
    // Room first, so that nothing after the request can fail and leave it unrecorded.
    if (!chosen)
        FChosen.reserve(FChosen.size() + 1);
    Queue(Window, TJobKind::MakeSeeThrough, Percent, request);
    FRequests = request;
    if (!chosen)
        FChosen.push_back({Window, FCalls.IdentityOf(Window), Percent, request});
    else if (TChosen* found = Find(Window)) {
        found->Level = Percent;
        found->Request = request;
    }
    return true;
}

void TSeeThrough::Restore(TWindowHandle Window) {
    const TChosen* found = Find(Window);
    if (!found) {
        // A window an ended copy left see-through is within reach of every way back to its own look. Every
        // unpin comes here, so one question: a copy that changes a window names itself first (a record of the
        // version before copies were named is the start's look's).
        if (FCalls.PeekRecord(Window, CopyProperty))
            Queue(Window, TJobKind::GiveBackEarlier);
        return;
    }
    if (FCalls.IdentityOf(Window) == found->Identity)
        Queue(Window, TJobKind::GiveBack);
    std::erase_if(FChosen, [Window](const TChosen& C) { return C.Window == Window; });
}

void TSeeThrough::RestoreAll() {
    while (!FChosen.empty())
        Restore(FChosen.back().Window);
}

void TSeeThrough::GiveAllBack(DWORD TimeoutMs) {
    RestoreAll();
    if (!FShared)
        return;
    const uint64_t start = FCalls.Now(), deadline = start + TimeoutMs;
    // A window of this thread answers the unit's thread only while this one lets sent messages in.
    for (uint64_t now = start; Busy() && now < deadline; now = FCalls.Now()) {
        const HANDLE idle = FShared->Idle.get();
        ::MsgWaitForMultipleObjects(1, &idle, FALSE, DWORD(deadline - now), QS_SENDMESSAGE);
        LetSentMessagesIn();
    }
    // Only the last wait counts against the end's allowance: a session's end that did not end the program
    // leaves a later end its whole second.
    FWaitedMs = DWORD(FCalls.Now() - start);
}

void TSeeThrough::GiveBackOrphans(const std::vector<TWindowHandle>& Windows) {
    // A window this run changes is this run's, whatever its records say in the middle of a change; every
    // other is the unit's thread's to look at, which reads the records.
    for (const TWindowHandle window : Windows)
        if (!Find(window) && CarriesRecord(window))
            Queue(window, TJobKind::GiveBackEarlier);
}

bool TSeeThrough::CarriesRecord(TWindowHandle Window) const {
    return FCalls.PeekRecord(Window, OwnStateProperty) || FCalls.PeekRecord(Window, CopyProperty);
}

bool TSeeThrough::Busy() const {
    return FShared && ::WaitForSingleObject(FShared->Idle.get(), 0) != WAIT_OBJECT_0;
}

void TSeeThrough::Queue(TWindowHandle Window, TJobKind Kind, int Percent, uint32_t Request) {
    if (!FShared)
        Start();
    ::AcquireSRWLockExclusive(&FShared->Lock);
    const TScopeExit unlock([this] { ::ReleaseSRWLockExclusive(&FShared->Lock); });
    std::vector<TShared::TJob>& jobs = FShared->Jobs;
    // The latest of this run's requests for a window replaces one not yet taken up. A look at an earlier
    // run's record is only added: a window met twice finds no record the second time.
    const auto queued =
        Kind == TJobKind::GiveBackEarlier
            ? jobs.end()
            : std::find_if(jobs.begin() + ptrdiff_t(FShared->Taken), jobs.end(),
                           [Window](const TShared::TJob& Job) {
                               return Job.Window == Window && Job.Kind != TJobKind::GiveBackEarlier;
                           });
    if (queued != jobs.end()) {
        queued->Kind = Kind;
        queued->Percent = Percent;
        queued->Request = Request;
    } else {
        jobs.push_back({Window, Kind, Percent, Request});
    }
    ::ResetEvent(FShared->Idle.get());
    ::SetEvent(FShared->Wake.get());
}

LRESULT TSeeThrough::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg != CM_SEETHROUGHREFUSED)
        return ::DefWindowProcW(Wnd, Msg, WParam, LParam);
    DebugTrace(L"A window refused its transparency", 0);
    // The thread has undone the change already: the level is only forgotten, unless the user has chosen
    // another since, which the thread carried out after this refusal.
    const TWindowHandle window = HandleFromWnd(reinterpret_cast<HWND>(WParam));
    const auto refused = uint32_t(LParam);
    std::erase_if(FChosen,
                  [window, refused](const TChosen& C) { return C.Window == window && C.Request == refused; });
    return 0;
}
