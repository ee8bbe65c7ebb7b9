// A global hot key held under the identifier of a global atom, and the press it stands for: one event for
// each time the key goes down, however long it is held.
#pragma once
#include "Component.h"
#include "Handles.h"
#include "WndProc.h"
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
    bool FOwnsAtom = false; // the atom reference is still ours to give back
};

// A hot key that raises OnPress once per press. With MOD_NOREPEAT Windows sends one notice per press; Wine
// ignores the flag and sends one for every auto-repeat of a held key. Every notice is a press until repeats
// have been seen: notices at the keyboard's repeat rate while the key stayed down from the last press's end
// (one such notice is held back a repeat interval for the next, and is a press when none comes). From then
// on, one that comes within the keyboard's repeat gap of the last key event, while the key has not been seen
// coming up, is a repeat. While a press lasts the key is read on a timer, which tells a quick second press
// from the first without any hook. Only once repeats arrive is a low-level keyboard hook put in to see the
// release, and it goes by itself RepeatGapMs after the last key event, seen or not: a release that goes to a
// window of higher rights never reaches the hook.
class TKeyPress : public TComponent, public TWindowTarget {
  public:
    explicit TKeyPress(TComponent* AOwner);
    ~TKeyPress() override;
    const wchar_t* ClassName() const override { return L"TKeyPress"; }

    TNotifyEvent OnPress;

    // Registers the key, with no modifiers, for a window of its own, made on the first call; Registered and
    // Error say how it went.
    void Register(const wchar_t* AtomName, UINT Key);
    // Gives key and atom back and ends any watch; a later Register takes them again.
    void Release() noexcept;
    int32_t Id() const { return FHotKey.Id(); }
    bool Registered() const { return FHotKey.Registered(); }
    DWORD Error() const { return FHotKey.Error(); }
    // The window the key's notices go to; null before Register.
    HWND Handle() const { return FHandle.get(); }
    // A low-level keyboard hook is in place to see the key come up.
    bool Watching() const { return FHook != nullptr; }
    // The longest a held key's auto-repeat leaves between two key-downs, with a margin; also how long a press
    // lasts after its last key event when its release goes unseen.
    static DWORD RepeatGapMs();
    // The longest a held key's auto-repeat leaves between two repeats, with a margin.
    static DWORD RepeatIntervalMs();

  protected:
    LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) override;
    void WindowDestroyed() noexcept override { static_cast<void>(FHandle.release()); }

  private:
    static LRESULT CALLBACK KeyHook(int Code, WPARAM WParam, LPARAM LParam);
    // A key event the hook saw; the hook runs outside the exception barrier.
    void KeyEvent(DWORD Key, bool Up, DWORD At) noexcept;
    void Notice(DWORD At);
    // A press: its state set, then the handler.
    void Press(DWORD At);
    // No repeat followed the notice held back: it was a press.
    void ExpectedRepeatMissed();
    bool KeyDown() const;
    void Released();
    void CheckHeld();
    void EndWatch() noexcept;

    TUniqueWindow FHandle;
    TGlobalHotKey FHotKey;
    UINT FKey = 0;
    TUniqueHook FHook;
    // A press is under way: the key went down and has not been seen coming up since.
    bool FPressUnderWay = false;
    // The time of the last key event: a notice's message time, or a key-down the hook saw.
    DWORD FLastAt = 0;
    // The time of the last press's notice.
    DWORD FPressAt = 0;
    // The timer that reads a held key runs.
    bool FTimerOn = false;
    // The key was still down when the last press's handler returned.
    bool FDownAfterPress = false;
    // This system has sent notices for a held key's repeats (Wine); until it does, every notice is a press.
    bool FRepeats = false;
    // A notice that may be a held key's first repeat is held back until the next comes or the repeat
    // interval passes; its time.
    bool FAwaitedRepeat = false;
    DWORD FAwaitedAt = 0;
};
