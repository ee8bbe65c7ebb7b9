// Pointing at a window on the screen: a window of the program's own over the whole virtual screen, nearly
// transparent, takes the next click, and shows the pin pointer while the pointer is over it. Presses are
// swallowed; the left button's release reports its screen point once that window has gone, and which window
// lies there is the caller's question. Nothing outside the program changes: no system cursor, no hook; the
// system takes the window and its capture away with the process, whenever that ends.
#pragma once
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

    // True from Start until a pick, Esc, a right click, the loss of the capture or the foreground, or the
    // time's end; the picker's window and its timer exist only then.
    bool Active() const { return bool(FWindow); }
    // Starts pointing with the program's cursor resource CursorName as the pointer; false when the picker's
    // window cannot have the foreground, without which Esc would go to another program. Pointing ends by
    // itself after TimeoutMs without a click.
    bool Start(const wchar_t* CursorName, UINT TimeoutMs);

    // A left click at a screen point, once pointing has ended: the click reached no other window.
    TPickEvent OnPick;
    // Pointing has ended, however it ended; raised before OnPick.
    TNotifyEvent OnEnd;

    static constexpr UINT_PTR TimeoutTimerId = 1;
    // How long the pointing under way, or the last one, waits for a click.
    UINT TimeoutMs() const { return FTimeoutMs; }
    // The picker's window; null while not pointing.
    HWND Handle() const { return FWindow.get(); }
    // The pin pointer as last shown, loaded for the dots per inch of the monitor under the pointer.
    HCURSOR PinCursor() const { return FCursor.get(); }

  protected:
    LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) override;
    // A window the system destroyed (at its thread's end) is let go: its handle may name another window by
    // the time the picker would destroy it.
    void WindowDestroyed() noexcept override { static_cast<void>(FWindow.release()); }

  private:
    // Destroys the window, which takes its capture and timer with it. Whatever the window hears while it goes
    // (its deactivation, the capture's loss) finds pointing over already.
    void End();
    // Shows the pin pointer at the size for the monitor under the pointer, loading it again when the
    // pointer has moved to a monitor of another DPI.
    void ShowPinCursor();

    TUniqueWindow FWindow;
    const wchar_t* FCursorName = nullptr;
    TUniqueCursor FCursor;
    // The DPI FCursor was loaded for; 0 for the system's default size.
    UINT FCursorDpi = 0;
    UINT FTimeoutMs = 0;
    // The left button went down on the picker's window since pointing began.
    bool FLeftPressed = false;
};
