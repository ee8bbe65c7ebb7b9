// A global hot key under the identifier of a global atom, and the press it stands for.
#include "HotKey.h"
#include "DebugTrace.h"
#include "DynCalls.h"
#include "PrivateMessages.h"
#include "SysUtils.h"
#include <algorithm>
#include <utility>

TGlobalHotKey::TGlobalHotKey(HWND Owner, const wchar_t* AtomName, UINT Modifiers, UINT Key)
    : FOwner(Owner), FOwnsAtom(true) {
    // String atoms lie in 0xC000-0xFFFF; a failed GlobalAddAtomW (0) gives -0xC000, which is used unchanged.
    FId = int32_t(uint16_t(::GlobalAddAtomW(AtomName))) - 0xC000;
    FRegistered = dyn::RegisterHotKey(Owner, FId, Modifiers, Key) != FALSE;
    if (!FRegistered)
        FError = ::GetLastError();
}

TGlobalHotKey::TGlobalHotKey(TGlobalHotKey&& Other) noexcept
    : FOwner(std::exchange(Other.FOwner, nullptr)), FId(Other.FId),
      FRegistered(std::exchange(Other.FRegistered, false)), FError(Other.FError),
      FOwnsAtom(std::exchange(Other.FOwnsAtom, false)) {}

TGlobalHotKey& TGlobalHotKey::operator=(TGlobalHotKey&& Other) noexcept {
    if (this != &Other) {
        Release();
        FOwner = std::exchange(Other.FOwner, nullptr);
        FId = Other.FId;
        FRegistered = std::exchange(Other.FRegistered, false);
        FError = Other.FError;
        FOwnsAtom = std::exchange(Other.FOwnsAtom, false);
    }
    return *this;
}

void TGlobalHotKey::Release() noexcept {
    if (!FOwnsAtom)
        return;
    FOwnsAtom = false;
    // Unregistered whether or not the registration took: a key another program holds stays with it.
    ::UnregisterHotKey(FOwner, FId);
    FRegistered = false;
    ::GlobalDeleteAtom(ATOM(FId + 0xC000));
}

namespace {
const wchar_t KeyPressClassName[] = L"KestrowKeyPress";
// While a press lasts its key is read this often: on Windows, where no repeat ever starts the hook, a second
// press within the repeat gap is then told from the first. The system's shortest timer (USER_TIMER_MINIMUM),
// rounded up to its tick of about 16 ms: quicker than a finger lifts and presses again, and for a second at
// most.
constexpr UINT HeldTimerId = 1;
// Holds back a notice that may be a held key's first repeat, for one repeat interval.
constexpr UINT RepeatTimerId = 2;
constexpr UINT HeldCheckMs = USER_TIMER_MINIMUM;
// A held key repeats no sooner than the keyboard's delay after its press: 250 ms at the shortest Windows
// offers, less a margin for the notices' times.
constexpr DWORD FirstRepeatMs = 200;
} // namespace

TKeyPress::TKeyPress(TComponent* AOwner) : TComponent(AOwner) {}

TKeyPress::~TKeyPress() {
    // Whoever set the handler may be going too; the window's last messages must not reach it.
    OnPress = nullptr;
    Release();
    FHandle.reset();
}

void TKeyPress::Register(const wchar_t* AtomName, UINT Key) {
    if (!FHandle) {
        // It takes the notices, the timer and the hook's posts.
        FHandle.reset(CreateMessageWindow(KeyPressClassName, this));
        if (!FHandle)
            throw Exception(L"Cannot create the hot key's window");
    }
    FKey = Key;
    FHotKey = TGlobalHotKey(FHandle.get(), AtomName, MOD_NOREPEAT, Key);
}

void TKeyPress::Release() noexcept {
    FHotKey.Release();
    FPressUnderWay = false;
    FAwaitedRepeat = false;
    if (FHandle)
        ::KillTimer(FHandle.get(), RepeatTimerId);
    EndWatch();
}

DWORD TKeyPress::RepeatIntervalMs() {
    // SPI_GETKEYBOARDSPEED: 0 (about 2.5 repeats a second) to 31 (about 30), with a margin for the notices'
    // times and a thread that handles them late.
    DWORD speed = 0;
    ::SystemParametersInfoW(SPI_GETKEYBOARDSPEED, 0, &speed, 0);
    const DWORD interval = 400 - std::min<DWORD>(speed, 31) * 367 / 31;
    return interval * 3 / 2 + 50;
}

DWORD TKeyPress::RepeatGapMs() {
    // SPI_GETKEYBOARDDELAY: 0 (250 ms) to 3 (1 s).
    int delay = 3;
    ::SystemParametersInfoW(SPI_GETKEYBOARDDELAY, 0, &delay, 0);
    return DWORD(250) * DWORD(delay + 1) + 100;
}

LRESULT TKeyPress::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_HOTKEY:
        // Only the key and its modifiers decide; the identifier in wParam is not compared, since every copy
        // of the program derives the same one from the shared atom.
        if (LOWORD(LParam) == 0 && HIWORD(LParam) == FKey)
            Notice(DWORD(::GetMessageTime()));
        return 0;
    case msg::HotKeyReleased:
        // Posted by the hook behind the notices the key sent before it came up.
        Released();
        return 0;
    case WM_TIMER:
        if (WParam == HeldTimerId)
            CheckHeld();
        else if (WParam == RepeatTimerId)
            ExpectedRepeatMissed();
        return 0;
    }
    return ::DefWindowProcW(Wnd, Msg, WParam, LParam);
}

void TKeyPress::Notice(DWORD At) {
    // A notice held back that no repeat followed in time was a press, and goes first.
    if (FAwaitedRepeat && int32_t(At - FAwaitedAt) > int32_t(RepeatIntervalMs()))
        ExpectedRepeatMissed();
    // A signed difference: a key-down the hook saw may carry a later time than a notice handled after it.
    const bool soon = FPressUnderWay && int32_t(At - FLastAt) <= int32_t(RepeatGapMs());
    // Windows sends one notice per press (MOD_NOREPEAT), so a notice is a press until this system has shown
    // that it repeats: notices at the keyboard's repeat rate, no sooner than its delay after their press,
    // while the key stayed down from the press's end to now. One such notice alone may be a second press
    // that found the key down again while this thread was too busy to see the release: it is held back one
    // repeat interval for the next, and is a press when none comes.
    if (soon && !FRepeats && FDownAfterPress && KeyDown() &&
        int32_t(At - FPressAt) >= int32_t(FirstRepeatMs)) {
        if (!FAwaitedRepeat) {
            FAwaitedRepeat = true;
            FAwaitedAt = FLastAt = At;
            if (!::SetTimer(FHandle.get(), RepeatTimerId, RepeatIntervalMs(), nullptr))
                ExpectedRepeatMissed();
            return;
        }
        FRepeats = true;
    }
    if (soon && FRepeats) {
        // The notice held back, if any, was the first of the repeats.
        FAwaitedRepeat = false;
        ::KillTimer(FHandle.get(), RepeatTimerId);
        if (int32_t(At - FLastAt) > 0)
            FLastAt = At;
        // The key repeats, so this system sends its repeats: the release is watched from now on.
        if (!FHook) {
            FHook.reset(::SetWindowsHookExW(WH_KEYBOARD_LL, KeyHook, ::GetModuleHandleW(nullptr), 0));
            if (!FHook)
                DebugTrace(L"a key's release cannot be watched: its repeats end the press after a pause");
        }
        return;
    }
    ExpectedRepeatMissed();
    Press(At);
}

void TKeyPress::ExpectedRepeatMissed() {
    if (!FAwaitedRepeat)
        return;
    FAwaitedRepeat = false;
    ::KillTimer(FHandle.get(), RepeatTimerId);
    Press(FAwaitedAt);
}

void TKeyPress::Press(DWORD At) {
    // The state of the new press first: the handler may wait, and notices handled meanwhile are its repeats.
    // Nothing else comes before the handler: what it does is what the user waits for.
    EndWatch();
    FPressUnderWay = true;
    FLastAt = FPressAt = At;
    if (OnPress)
        OnPress(this);
    FDownAfterPress = FPressUnderWay && KeyDown();
    // The key is read on the timer only while it is still down.
    if (FDownAfterPress && !FTimerOn)
        FTimerOn = ::SetTimer(FHandle.get(), HeldTimerId, HeldCheckMs, nullptr) != 0;
    if (FPressUnderWay && !FDownAfterPress) {
        Released();
        // The key came up during the handler's wait. Where the system repeats a held key, the notices queued
        // meanwhile, all older than the release seen now, were its repeats; elsewhere each is a press.
        const auto releasedAt = DWORD(::GetTickCount());
        MSG repeat;
        while (FRepeats &&
               ::PeekMessageW(&repeat, FHandle.get(), WM_HOTKEY, WM_HOTKEY, PM_NOREMOVE | PM_NOYIELD) &&
               int32_t(repeat.time - releasedAt) <= 0)
            ::PeekMessageW(&repeat, FHandle.get(), WM_HOTKEY, WM_HOTKEY, PM_REMOVE | PM_NOYIELD);
    }
}

bool TKeyPress::KeyDown() const {
    return (::GetAsyncKeyState(int(FKey)) & 0x8000) != 0;
}

void TKeyPress::Released() {
    FPressUnderWay = false;
    EndWatch();
}

void TKeyPress::CheckHeld() {
    // A timer message comes only when no notice is queued, so no notice sent before the release is left to
    // judge. Down all along, yet no key event for longer than a repeat takes: the release went where neither
    // the hook nor the reading reaches, and the next notice is a new press.
    if (!KeyDown() || int32_t(DWORD(::GetTickCount()) - FLastAt) > int32_t(RepeatGapMs()))
        Released();
}

void TKeyPress::EndWatch() noexcept {
    FHook.reset();
    if (FTimerOn && FHandle)
        ::KillTimer(FHandle.get(), HeldTimerId);
    FTimerOn = false;
}

void TKeyPress::KeyEvent(DWORD Key, bool Up, DWORD At) noexcept {
    if (Key != FKey)
        return;
    if (Up)
        // Posted behind the notices the key sent before: the hook is removed outside its own call.
        ::PostMessageW(FHandle.get(), msg::HotKeyReleased, 0, 0);
    else if (int32_t(At - FLastAt) > 0)
        FLastAt = At;
}

LRESULT CALLBACK TKeyPress::KeyHook(int Code, WPARAM WParam, LPARAM LParam) {
    // The hook carries no context: it finds the presses it watches by their windows' class, as every callback
    // of the program finds its object.
    if (Code == HC_ACTION) {
        const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(LParam);
        for (HWND wnd = nullptr; (wnd = NextThreadWindow(KeyPressClassName, wnd));)
            // The class is the key press's alone, so the window's target is one.
            if (auto* press = static_cast<TKeyPress*>(WindowTargetOf(wnd)); press && press->FHook)
                press->KeyEvent(key->vkCode, WParam == WM_KEYUP || WParam == WM_SYSKEYUP, key->time);
    }
    return ::CallNextHookEx(nullptr, Code, WParam, LParam);
}
