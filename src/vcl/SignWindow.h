// A passing sign on the screen: a small window above every other for a moment, which takes neither the focus,
// the keyboard nor a click (the window under it keeps all three), and which the window list never shows (no
// title, a tool window). What it shows is its owner's to paint.
#pragma once
#include "Handles.h"
#include "WndProc.h"
#include <windows.h>
#include <functional>

class TSignWindow : public TWindowTarget {
  public:
    TSignWindow() = default;
    ~TSignWindow() override = default;
    TSignWindow(const TSignWindow&) = delete;
    TSignWindow& operator=(const TSignWindow&) = delete;

    // Shows the sign at the rectangle, in place of any still showing, for ShowMs; made on the first call.
    // False when the system gave it no window.
    bool ShowAt(const RECT& Bounds, UINT ShowMs);
    void Hide();
    bool Showing() const { return FWindow && ::IsWindowVisible(FWindow.get()); }
    HWND Handle() const { return FWindow.get(); }
    // Paints the sign's client area.
    std::function<void(HDC DC, const RECT& Client)> OnPaint;

  protected:
    LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) override;
    void WindowDestroyed() noexcept override { static_cast<void>(FWindow.release()); }

  private:
    TUniqueWindow FWindow;
};
