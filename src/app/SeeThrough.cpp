// See-through pins, the giving back of each window's own transparency, and the unit's thread that makes the
// changes that wait on the window.
#include "SeeThrough.h"
#include "DebugTrace.h"
#include "ScopeExit.h"
#include "SysUtils.h"
#include <algorithm>
#include <memory>
#include <optional>

namespace {
const wchar_t SeeThroughClassName[] = L"KestrowSeeThroughWindow";

HWND Wnd(TWindowHandle Window) {
    return WndFromHandle(Window);
}
using WindowManager::IsLayered;
} // namespace

// What the unit's thread shares with the object. It is freed by whichever lets it go last: the object at its
// end, or the thread when a window held it past the object's end.
struct TSeeThrough::TShared {
    struct TJob {
        HWND Wnd = nullptr;
        Marks::TLook Own;
        int Percent = 100;
    };
    SRWLOCK Lock = SRWLOCK_INIT;
    // Filled by the object's thread under the lock; the unit's thread only takes from the front, which
    // allocates nothing.
    std::vector<TJob> Jobs;
    bool Working = false;
    bool Stop = false;
    // The object's window, for refusals; null once the object has ended.
    HWND Answer = nullptr;
    uint64_t Copy = 0;
    // Auto-reset: a job or the stop came. Manual-reset: no job waits or runs.
    HANDLE Wake = nullptr;
    HANDLE Idle = nullptr;
    LONG Refs = 2;

    void Release() noexcept {
        if (::InterlockedDecrement(&Refs) != 0)
            return;
        ::CloseHandle(Wake);
        ::CloseHandle(Idle);
        delete this;
    }
};

namespace {
using TJob = TSeeThrough::TShared::TJob;

void RemoveRecord(HWND Wnd) {
    WindowManager::RemoveRecord(Wnd, TSeeThrough::OwnStateProperty);
    WindowManager::RemoveRecord(Wnd, TSeeThrough::CopyProperty);
}

// The look the window shows; nothing for a layered window without attributes (it paints its own per-pixel
// alpha). Reads only what the window server keeps.
std::optional<Marks::TLook> ShownLook(HWND Wnd) {
    if (!IsLayered(Wnd))
        return Marks::TLook{};
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    if (!WindowManager::LayeredAttributes(Wnd, key, alpha, flags))
        return std::nullopt;
    return Marks::TLook{true, key, alpha, flags};
}

// The own look a window's record gives, believed only while it is a value the program writes and the window
// still shows a look the program set over it. Any other record is removed and the window left as it is: a
// record is anyone's to write, and a window whose program changed its look since has a look of its own.
std::optional<Marks::TLook> VouchedRecord(HWND Wnd) {
    const uint64_t value = WindowManager::Record(Wnd, TSeeThrough::OwnStateProperty);
    const std::optional<Marks::TLook> own = value ? Marks::DecodeOwnLook(value) : std::nullopt;
    const std::optional<Marks::TLook> shown = own ? ShownLook(Wnd) : std::nullopt;
    if (own && shown && Marks::ShowsProgramsLook(*shown, *own))
        return own;
    if (value || WindowManager::Record(Wnd, TSeeThrough::CopyProperty)) {
        DebugTrace(L"A see-through record the window does not bear out is removed");
        RemoveRecord(Wnd);
    }
    return std::nullopt;
}

// The window's own state comes back; the record goes with it, or stays, for the next start, on a window that
// does not answer.
void GiveBack(const TJob& Job) noexcept {
    const HWND wnd = Job.Wnd;
    if (Job.Own.Layered || !IsLayered(wnd)) {
        if (Job.Own.Layered)
            WindowManager::SetLayeredAttributes(wnd, Job.Own.Key, Job.Own.Alpha, Job.Own.Flags);
        RemoveRecord(wnd);
        return;
    }
    // Its look comes back at once, without asking the window; only the style bit needs its thread.
    WindowManager::SetLayeredAttributes(wnd, 0, 255, LWA_ALPHA);
    // A hung window would hold this thread, and every window queued behind it, for good.
    if (!WindowManager::OtherThreadAnswers(wnd))
        return;
    WindowManager::SetLayeredStyle(wnd, false);
    RemoveRecord(wnd);
}

// False when the window did not take the transparency.
bool MakeSeeThrough(const TJob& Job, uint64_t Copy) noexcept {
    const HWND wnd = Job.Wnd;
    // Recorded on the window before anything changes, so that the state comes back after any end of the
    // program; a record already there holds the window's own state, which may show no longer.
    if (!WindowManager::Record(wnd, TSeeThrough::OwnStateProperty) &&
        !WindowManager::SetRecord(wnd, TSeeThrough::OwnStateProperty, Marks::EncodeOwnLook(Job.Own)))
        return false;
    WindowManager::SetRecord(wnd, TSeeThrough::CopyProperty, Copy);
    if (!IsLayered(wnd)) {
        if (!WindowManager::OtherThreadAnswers(wnd)) {
            RemoveRecord(wnd);
            return false;
        }
        WindowManager::SetLayeredStyle(wnd, true);
    }
    // A colour key the window uses stays; only the alpha is ours.
    const Marks::TLook look = Marks::SeeThroughLook(Job.Own, Job.Percent);
    return WindowManager::SetLayeredAttributes(wnd, look.Key, look.Alpha, look.Flags);
}
} // namespace

DWORD WINAPI TSeeThrough::Work(void* Data) noexcept {
    auto* shared = static_cast<TShared*>(Data);
    for (;;) {
        TJob job;
        bool taken = false;
        ::AcquireSRWLockExclusive(&shared->Lock);
        if (!shared->Jobs.empty()) {
            job = shared->Jobs.front();
            shared->Jobs.erase(shared->Jobs.begin());
            taken = true;
        } else {
            ::SetEvent(shared->Idle);
        }
        shared->Working = taken;
        const bool stop = shared->Stop;
        ::ReleaseSRWLockExclusive(&shared->Lock);
        if (!taken) {
            if (stop)
                break;
            ::WaitForSingleObject(shared->Wake, INFINITE);
            continue;
        }
        if (!WindowManager::IsWindowAlive(HandleFromWnd(job.Wnd)))
            continue;
        if (job.Percent >= 100) {
            GiveBack(job);
        } else if (!MakeSeeThrough(job, shared->Copy)) {
            ::AcquireSRWLockShared(&shared->Lock);
            if (shared->Answer)
                ::PostMessageW(shared->Answer, CM_SEETHROUGHREFUSED, reinterpret_cast<WPARAM>(job.Wnd), 0);
            ::ReleaseSRWLockShared(&shared->Lock);
        }
    }
    shared->Release();
    return 0;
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
    ::SetEvent(FShared->Wake);
    // A plain wait, with what is left of the end's allowance: nothing of ours may run now. A thread still
    // held by a window is left to finish, or to end with the process, and the window keeps its record.
    ::WaitForSingleObject(FThread, FWaitedMs < GiveBackMs ? GiveBackMs - FWaitedMs : 0);
    ::CloseHandle(FThread);
    FShared->Release();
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
    const HWND wnd = Wnd(Window);
    if (!WindowManager::IsWindowAlive(Window))
        return false;
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    // A layered window without attributes paints its own per-pixel alpha (UpdateLayeredWindow): attributes
    // set on it would replace that picture, and it could never be given back.
    return !IsLayered(wnd) || WindowManager::LayeredAttributes(wnd, key, alpha, flags);
}

Marks::TLook TSeeThrough::OwnState(HWND Wnd) {
    // A record the window bears out means it is not yet back in its own state (given back, but not yet
    // taken, or changed by another copy of the program): the record, not what shows, is its own.
    if (const std::optional<Marks::TLook> recorded = VouchedRecord(Wnd))
        return *recorded;
    return ShownLook(Wnd).value_or(Marks::TLook{true});
}

bool TSeeThrough::Set(TWindowHandle Window, int Percent) {
    if (Percent >= 100) {
        Restore(Window);
        return true;
    }
    const HWND wnd = Wnd(Window);
    if (!Find(Window)) {
        if (!CanChange(Window))
            return false;
        TOriginal original;
        original.Window = Window;
        original.Identity = WindowManager::WindowIdentity(Window);
        original.Own = OwnState(wnd);
        FOriginals.push_back(original);
    }
    TOriginal* original = Find(Window);
    original->Level = Percent;
    Queue(wnd, original->Own, Percent);
    return true;
}

void TSeeThrough::Restore(TWindowHandle Window) {
    const TOriginal* found = Find(Window);
    if (!found) {
        // A window an ended copy left see-through is within reach of every way back to its own look.
        const HWND wnd = Wnd(Window);
        if (const uint64_t copy = WindowManager::Record(wnd, CopyProperty);
            copy && copy != FCopy && !WindowManager::ProgramCopyRuns(copy))
            GiveBackEarlier(wnd);
        return;
    }
    const TOriginal original = *found;
    std::erase_if(FOriginals, [Window](const TOriginal& O) { return O.Window == Window; });
    if (WindowManager::WindowIdentity(Window) == original.Identity)
        Queue(Wnd(Window), original.Own, 100);
}

void TSeeThrough::RestoreAll() {
    while (!FOriginals.empty())
        Restore(FOriginals.back().Window);
}

void TSeeThrough::GiveAllBack(DWORD TimeoutMs) {
    RestoreAll();
    if (!FShared)
        return;
    const ULONGLONG start = ::GetTickCount64(), deadline = start + TimeoutMs;
    // A window of this thread answers the unit's thread only while this one lets sent messages in.
    for (ULONGLONG now = start; Busy() && now < deadline; now = ::GetTickCount64()) {
        ::MsgWaitForMultipleObjects(1, &FShared->Idle, FALSE, DWORD(deadline - now), QS_SENDMESSAGE);
        WindowManager::LetSentMessagesIn();
    }
    FWaitedMs += DWORD(::GetTickCount64() - start);
}

void TSeeThrough::GiveBackOrphans(const std::vector<HWND>& Windows) {
    for (const HWND wnd : Windows) {
        const uint64_t copy = WindowManager::Record(wnd, CopyProperty);
        if (!copy && !WindowManager::Record(wnd, OwnStateProperty))
            continue;
        // A record of this copy's is a form's of this process, given back when that form went.
        if (copy == FCopy || (copy && WindowManager::ProgramCopyRuns(copy)))
            continue;
        GiveBackEarlier(wnd);
    }
}

void TSeeThrough::GiveBackEarlier(HWND Wnd) {
    if (const std::optional<Marks::TLook> own = VouchedRecord(Wnd)) {
        DebugTrace(L"A window made see-through by an earlier run gets its own state back");
        Queue(Wnd, *own, 100);
    }
}

bool TSeeThrough::Busy() const {
    return FShared && ::WaitForSingleObject(FShared->Idle, 0) != WAIT_OBJECT_0;
}

void TSeeThrough::Queue(HWND Wnd, const Marks::TLook& Own, int Percent) {
    if (!FShared) {
        RegisterTrampolineClass(SeeThroughClassName, nullptr, nullptr, nullptr);
        // Message-only: it takes the thread's refusals, and no window list or z-order ever sees it.
        FWindow.reset(::CreateWindowExW(0, SeeThroughClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        ::GetModuleHandleW(nullptr), static_cast<TWindowTarget*>(this)));
        auto shared = std::make_unique<TShared>();
        shared->Answer = FWindow.get();
        shared->Copy = FCopy;
        shared->Wake = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
        shared->Idle = ::CreateEventW(nullptr, TRUE, TRUE, nullptr);
        shared->Jobs.reserve(8);
        HANDLE thread = shared->Wake && shared->Idle
                            ? ::CreateThread(nullptr, 0, Work, shared.get(), 0, nullptr)
                            : nullptr;
        if (!thread) {
            if (shared->Wake)
                ::CloseHandle(shared->Wake);
            if (shared->Idle)
                ::CloseHandle(shared->Idle);
            throw EOutOfMemory();
        }
        FThread = thread;
        FShared = shared.release();
    }
    ::AcquireSRWLockExclusive(&FShared->Lock);
    const TScopeExit unlock([this] { ::ReleaseSRWLockExclusive(&FShared->Lock); });
    // The latest request for a window replaces one not yet taken up.
    const auto queued = std::find_if(FShared->Jobs.begin(), FShared->Jobs.end(),
                                     [Wnd](const TShared::TJob& Job) { return Job.Wnd == Wnd; });
    if (queued != FShared->Jobs.end()) {
        queued->Percent = Percent;
        queued->Own = Own;
    } else {
        FShared->Jobs.push_back({Wnd, Own, Percent});
    }
    ::ResetEvent(FShared->Idle);
    ::SetEvent(FShared->Wake);
}

LRESULT TSeeThrough::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg != CM_SEETHROUGHREFUSED)
        return ::DefWindowProcW(Wnd, Msg, WParam, LParam);
    DebugTrace(L"A window refused its transparency");
    Restore(HandleFromWnd(reinterpret_cast<HWND>(WParam)));
    return 0;
}
