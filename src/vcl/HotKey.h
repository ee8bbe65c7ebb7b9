// A global hot key held by a window under the identifier of a global atom: registered when made, given back
// (key and atom) when it goes, whoever forgets to close anything.
#pragma once
#include "Handles.h"
#include <windows.h>
#include <cstdint>

class TGlobalHotKey {
  public:
    TGlobalHotKey() = default;
    // Takes a reference to the atom and registers the key for the window under the atom's identifier.
    TGlobalHotKey(HWND Owner, const wchar_t* AtomName, UINT Modifiers, UINT Key);
    ~TGlobalHotKey() { Release(); }
    TGlobalHotKey(TGlobalHotKey&& Other) noexcept;
    TGlobalHotKey& operator=(TGlobalHotKey&& Other) noexcept;
    TGlobalHotKey(const TGlobalHotKey&) = delete;
    TGlobalHotKey& operator=(const TGlobalHotKey&) = delete;

    // The atom minus 0xC000, as every copy of the program derives it; -0xC000 when no atom could be had.
    int32_t Id() const { return FId; }
    // True when the window manager gave the key to the window.
    bool Registered() const { return FRegistered; }
    // GetLastError of a registration that failed; 0 otherwise.
    DWORD Error() const { return FError; }
    // Unregisters the key and gives the atom reference back; later calls do nothing.
    void Release() noexcept;

  private:
    HWND FOwner = nullptr;
    int32_t FId = 0;
    bool FRegistered = false;
    DWORD FError = 0;
    bool FHeld = false; // the atom reference is still ours to give back
};

// Tells a window when a key comes up. The system's notice of a hot key says nothing of the key's release, and
// Wine sends one for every auto-repeat of a held key; a low-level keyboard hook sees the release, and runs
// only from Start to the release or Stop.
class TKeyReleaseWatch {
  public:
    TKeyReleaseWatch() = default;
    ~TKeyReleaseWatch() { Stop(); }
    TKeyReleaseWatch(const TKeyReleaseWatch&) = delete;
    TKeyReleaseWatch& operator=(const TKeyReleaseWatch&) = delete;

    // Posts Message to Owner once Key comes up, behind whatever the key's presses posted before. False when
    // the hook cannot be had.
    bool Start(HWND Owner, UINT Key, UINT Message);
    void Stop() noexcept;
    bool Watching() const { return FHook != nullptr; }

  private:
    HWND FOwner = nullptr;
    TUniqueHook FHook;
};
