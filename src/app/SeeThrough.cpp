// See-through pins, the giving back of each window's own transparency, and the unit's thread that makes the
// changes that wait on the window.
//
// The unit's thread. A style change of another thread's window waits on that window without a bound, so the
// changes are made here, off the user interface thread. The thread is a plain Win32 thread (CreateThread,
// not the C++ library's: the program links no thread library), and it keeps to what needs no more than that:
// Win32 calls through its struct of calls, DebugTrace for a failure it carries on after, the interlocked
// count of the state it shares. It throws nothing (its function is noexcept and so is everything it calls),
// and it allocates nothing while it holds the lock, so the user interface thread never waits on it for longer
// than a copy of one request takes.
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
        Marks::TLook Own;
        int Percent = 100;
    };
    SRWLOCK Lock = SRWLOCK_INIT;
    // Filled by the object's thread under the lock; the unit's thread only takes from the front, which
    // allocates nothing.
    std::vector<TJob> Jobs;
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
void GiveBack(const TCalls& Calls, const TJob& Job) noexcept {
    const TWindowHandle window = Job.Window;
    const Marks::TLook& own = Job.Own;
    if (own.Layered || !Calls.IsLayered(window)) {
        if (own.Layered && !Calls.SetLayeredAttributes(window, own.Key, own.Alpha, own.Flags)) {
            DebugTrace(L"See-through: own attributes not given back; record kept");
            return;
        }
        RemoveRecord(Calls, window);
        return;
    }
    // Its look comes back at once, without asking the window; only the style bit needs its thread.
    if (constexpr Marks::TLook half = Marks::HalfGivenBackLook();
        !Calls.SetLayeredAttributes(window, half.Key, half.Alpha, half.Flags))
        DebugTrace(L"See-through: not made opaque");
    // A hung window would hold this thread, and every window queued behind it, for good.
    if (!Calls.Answers(window)) {
        DebugTrace(L"See-through: no answer; record kept", 0);
        return;
    }
    if (!Calls.SetLayeredStyle(window, false)) {
        DebugTrace(L"See-through: layered style kept; record kept");
        return;
    }
    RemoveRecord(Calls, window);
}

// False when the window did not take the transparency.
bool MakeSeeThrough(const TCalls& Calls, const TJob& Job, uint64_t Copy) noexcept {
    const TWindowHandle window = Job.Window;
    // Recorded on the window before anything changes, so that the state comes back after any end of the
    // program; a record already there holds the window's own state, which may show no longer. The copy goes
    // first: a look at earlier runs that meets the window between the two writes then finds it this copy's.
    if (!Calls.SetRecord(window, TSeeThrough::CopyProperty, Copy))
        DebugTrace(L"See-through: copy not recorded");
    if (!Calls.Record(window, TSeeThrough::OwnStateProperty) &&
        !Calls.SetRecord(window, TSeeThrough::OwnStateProperty, Marks::EncodeOwnLook(Job.Own))) {
        DebugTrace(L"See-through: own look not recorded; not changed");
        return false;
    }
    if (!Calls.IsLayered(window)) {
        if (!Calls.Answers(window)) {
            DebugTrace(L"See-through: no answer; not changed", 0);
            RemoveRecord(Calls, window);
            return false;
        }
        if (!Calls.SetLayeredStyle(window, true)) {
            DebugTrace(L"See-through: layered style refused");
            return false;
        }
    }
    // A colour key the window uses stays; only the alpha is ours.
    const Marks::TLook look = Marks::SeeThroughLook(Job.Own, Job.Percent);
    if (!Calls.SetLayeredAttributes(window, look.Key, look.Alpha, look.Flags)) {
        DebugTrace(L"See-through: transparency refused");
        return false;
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
        if (!shared.Jobs.empty()) {
            job = shared.Jobs.front();
            shared.Jobs.erase(shared.Jobs.begin());
            taken = true;
        } else {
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
        if (!shared.Calls.IsAlive(job.Window))
            continue;
        if (job.Percent >= 100) {
            GiveBack(shared.Calls, job);
            continue;
        }
        if (MakeSeeThrough(shared.Calls, job, shared.Copy))
            continue;
        ::AcquireSRWLockShared(&shared.Lock);
        const bool said =
            shared.Answer && ::PostMessageW(shared.Answer, CM_SEETHROUGHREFUSED,
                                            reinterpret_cast<WPARAM>(WndFromHandle(job.Window)), 0);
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

TSeeThrough::TOriginal* TSeeThrough::Find(TWindowHandle Window) {
    const auto found = std::find_if(FOriginals.begin(), FOriginals.end(),
                                    [Window](const TOriginal& O) { return O.Window == Window; });
    return found == FOriginals.end() ? nullptr : &*found;
}

const TSeeThrough::TOriginal* TSeeThrough::Find(TWindowHandle Window) const {
    return const_cast<TSeeThrough*>(this)->Find(Window);
}

int TSeeThrough::Level(TWindowHandle Window) const {
    const TOriginal* original = Find(Window);
    return original ? original->Level : 100;
}

bool TSeeThrough::CanChange(TWindowHandle Window) const {
    if (Find(Window))
        return true;
    // A layered window without attributes paints its own per-pixel alpha (UpdateLayeredWindow): attributes
    // set on it would replace that picture, and it could never be given back.
    return FCalls.IsAlive(Window) && ShownLook(FCalls, Window).has_value();
}

Marks::TLook TSeeThrough::OwnState(TWindowHandle Window) const {
    // A record the window bears out means it is not yet back in its own state (given back, but not yet
    // taken, or changed by another copy of the program): the record, not what shows, is its own.
    if (const std::optional<Marks::TLook> recorded = VouchedRecord(FCalls, Window))
        return *recorded;
    return ShownLook(FCalls, Window).value_or(Marks::TLook{true});
}

bool TSeeThrough::Set(TWindowHandle Window, int Percent) {
    if (Percent >= 100) {
        Restore(Window);
        return true;
    }
    if (!Find(Window)) {
        if (!CanChange(Window))
            return false;
        TOriginal original;
        original.Window = Window;
        original.Identity = FCalls.IdentityOf(Window);
        original.Own = OwnState(Window);
        FOriginals.push_back(original);
    }
    TOriginal* original = Find(Window);
    original->Level = Percent;
    Queue(Window, original->Own, Percent);
    return true;
}

void TSeeThrough::Restore(TWindowHandle Window) {
    const TOriginal* found = Find(Window);
    if (!found) {
        // A window an ended copy left see-through is within reach of every way back to its own look.
        if (const uint64_t copy = FCalls.Record(Window, CopyProperty);
            copy && Marks::CopyStateOf(copy, FCopy, FCalls.CopyRuns) == Marks::TCopyState::Ended)
            GiveBackEarlier(Window);
        return;
    }
    const TOriginal original = *found;
    std::erase_if(FOriginals, [Window](const TOriginal& O) { return O.Window == Window; });
    if (FCalls.IdentityOf(Window) == original.Identity)
        Queue(Window, original.Own, 100);
}

void TSeeThrough::RestoreAll() {
    while (!FOriginals.empty())
        Restore(FOriginals.back().Window);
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
    for (const TWindowHandle window : Windows) {
        // A window this run changes is this run's, whatever its records say in the middle of a change.
        if (Find(window))
            continue;
        const uint64_t copy = FCalls.Record(window, CopyProperty);
        if (!copy && !FCalls.Record(window, OwnStateProperty))
            continue;
        // A record of this copy's is a form's of this process, given back when that form went.
        if (copy && Marks::CopyStateOf(copy, FCopy, FCalls.CopyRuns) != Marks::TCopyState::Ended)
            continue;
        GiveBackEarlier(window);
    }
}

void TSeeThrough::GiveBackEarlier(TWindowHandle Window) {
    if (const std::optional<Marks::TLook> own = VouchedRecord(FCalls, Window)) {
        DebugTrace(L"A window made see-through by an earlier run gets its own state back", 0);
        Queue(Window, *own, 100);
    }
}

bool TSeeThrough::Busy() const {
    return FShared && ::WaitForSingleObject(FShared->Idle.get(), 0) != WAIT_OBJECT_0;
}

void TSeeThrough::Queue(TWindowHandle Window, const Marks::TLook& Own, int Percent) {
    if (!FShared)
        Start();
    ::AcquireSRWLockExclusive(&FShared->Lock);
    const TScopeExit unlock([this] { ::ReleaseSRWLockExclusive(&FShared->Lock); });
    // The latest request for a window replaces one not yet taken up.
    const auto queued = std::find_if(FShared->Jobs.begin(), FShared->Jobs.end(),
                                     [Window](const TShared::TJob& Job) { return Job.Window == Window; });
    if (queued != FShared->Jobs.end()) {
        queued->Percent = Percent;
        queued->Own = Own;
    } else {
        FShared->Jobs.push_back({Window, Own, Percent});
    }
    ::ResetEvent(FShared->Idle.get());
    ::SetEvent(FShared->Wake.get());
}

LRESULT TSeeThrough::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg != CM_SEETHROUGHREFUSED)
        return ::DefWindowProcW(Wnd, Msg, WParam, LParam);
    DebugTrace(L"A window refused its transparency", 0);
    Restore(HandleFromWnd(reinterpret_cast<HWND>(WParam)));
    return 0;
}
