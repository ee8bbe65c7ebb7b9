// Pointing at a window on the screen: the next click anywhere, caught by low-level mouse and keyboard hooks
// that exist only while pointing, with the system's arrow shown as the picker's cursor meanwhile.
#pragma once
#include "PrivateMessages.h"
#include "Component.h"
#include "Handles.h"
#include "WndProc.h"
#include <functional>

using TPickEvent = std::function<void(TObject* Sender, POINT Point)>;

class TWindowPicker : public TComponent, public TWindowTarget {
  public:
    explicit TWindowPicker(TComponent* AOwner) : TComponent(AOwner) {}
    ~TWindowPicker() override;
    const wchar_t* ClassName() const override { return L"TWindowPicker"; }

    // True from Start until a pick, Esc, a right click or the time's end; the hooks, the timer and
    // the picker's window exist only then.
    bool Active() const { return bool(FWindow); }
    // Starts pointing, the arrow shown as Cursor (borrowed; copied for the system); false when the hooks
    // cannot be had. Pointing ends by itself after TimeoutMs without a click.
    bool Start(HCURSOR Cursor, UINT TimeoutMs);

    // A left click at a screen point. The click reaches no window: the hooks swallow it.
    TPickEvent OnPick;

    // Posted by the hooks to the picker's window; the hooks themselves run nothing of ours.
    static constexpr UINT CM_PICKED = msg::Picked;
    static constexpr UINT CM_CANCELPICK = msg::CancelPick;
    static constexpr UINT_PTR TimeoutTimerId = 1;
    // The picker's window, which hears the hooks and the timer; null while not pointing.
    HWND Handle() const { return FWindow.get(); }

  protected:
    LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) override;
    void WindowDestroyed() noexcept override {}

  private:
    static LRESULT CALLBACK MouseHook(int Code, WPARAM WParam, LPARAM LParam);
    static LRESULT CALLBACK KeyboardHook(int Code, WPARAM WParam, LPARAM LParam);
    // Unhooks, stops the timer, gives the system its arrow back and destroys the window.
    void End();

    // The picker that points, for the hooks' callbacks, which carry no context: one at a time.
    static inline TWindowPicker* FPointing = nullptr;
    TUniqueWindow FWindow;
    TUniqueHook FMouseHook;
    TUniqueHook FKeyboardHook;
    bool FCursorShown = false;
};
