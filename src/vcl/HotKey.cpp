// A global hot key under the identifier of a global atom.
#include "HotKey.h"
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
