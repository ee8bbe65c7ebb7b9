// A global hot key under the identifier of a global atom.
#include "HotKey.h"
#include "DebugTrace.h"
#include <utility>

TGlobalHotKey::TGlobalHotKey(HWND Owner, const wchar_t* AtomName, UINT Modifiers, UINT Key)
    : FOwner(Owner), FHeld(true) {
    // String atoms lie in 0xC000-0xFFFF; a failed GlobalAddAtomW (0) gives -0xC000, which is used unchanged.
    FId = int32_t(uint16_t(::GlobalAddAtomW(AtomName))) - 0xC000;
    FRegistered = ::RegisterHotKey(Owner, FId, Modifiers, Key) != FALSE;
    if (!FRegistered)
        FError = ::GetLastError();
}

TGlobalHotKey::TGlobalHotKey(TGlobalHotKey&& Other) noexcept
    : FOwner(std::exchange(Other.FOwner, nullptr)), FId(Other.FId),
      FRegistered(std::exchange(Other.FRegistered, false)), FError(Other.FError),
      FHeld(std::exchange(Other.FHeld, false)) {}

TGlobalHotKey& TGlobalHotKey::operator=(TGlobalHotKey&& Other) noexcept {
    if (this != &Other) {
        Release();
        FOwner = std::exchange(Other.FOwner, nullptr);
        FId = Other.FId;
        FRegistered = std::exchange(Other.FRegistered, false);
        FError = Other.FError;
        FHeld = std::exchange(Other.FHeld, false);
    }
    return *this;
}

void TGlobalHotKey::Release() noexcept {
    if (!FHeld)
        return;
    FHeld = false;
    // Unregistered whether or not the registration took: a key another program holds stays with it.
    ::UnregisterHotKey(FOwner, FId);
    FRegistered = false;
    ::GlobalDeleteAtom(ATOM(FId + 0xC000));
}

namespace {
// The hook is called without a context: the windows of the thread that watch a key carry the key and the
// message to post in this property.
constexpr wchar_t ReleaseProperty[] = L"Kestrow.KeyRelease";

LRESULT CALLBACK KeyHook(int Code, WPARAM WParam, LPARAM LParam) {
    if (Code == HC_ACTION && (WParam == WM_KEYUP || WParam == WM_SYSKEYUP)) {
        const DWORD key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(LParam)->vkCode;
        ::EnumThreadWindows(
            ::GetCurrentThreadId(),
            [](HWND Owner, LPARAM Key) -> BOOL {
                const auto watched = reinterpret_cast<uintptr_t>(::GetPropW(Owner, ReleaseProperty));
                if (watched && (watched & 0xFFFF) == uintptr_t(Key))
                    ::PostMessageW(Owner, UINT(watched >> 16), 0, 0);
                return TRUE;
            },
            LPARAM(key));
    }
    return ::CallNextHookEx(nullptr, Code, WParam, LParam);
}
} // namespace

bool TKeyReleaseWatch::Start(HWND Owner, UINT Key, UINT Message) {
    Stop();
    FHook.reset(::SetWindowsHookExW(WH_KEYBOARD_LL, KeyHook, ::GetModuleHandleW(nullptr), 0));
    if (!FHook) {
        DebugTrace(L"a key's release cannot be watched: its repeats count as presses");
        return false;
    }
    FOwner = Owner;
    ::SetPropW(Owner, ReleaseProperty, reinterpret_cast<HANDLE>(uintptr_t(Message) << 16 | (Key & 0xFFFF)));
    return true;
}

void TKeyReleaseWatch::Stop() noexcept {
    if (!FHook)
        return;
    FHook.reset();
    ::RemovePropW(FOwner, ReleaseProperty);
    FOwner = nullptr;
}
