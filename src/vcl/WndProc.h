// The one window procedure of this program's window classes: it finds the object that owns the window and
// hands it the message, behind the exception barrier.
#pragma once
#include <windows.h>

// Objects that own a window of one of this program's classes. The trampoline finds them through
// GWLP_USERDATA, captured on WM_NCCREATE and cleared on WM_NCDESTROY.
class TWindowTarget {
  public:
    virtual ~TWindowTarget() = default;

  protected:
    friend LRESULT CALLBACK WindowTrampoline(HWND, UINT, WPARAM, LPARAM) noexcept;
    // Called for every message but WM_NCCREATE/WM_NCDESTROY; may throw.
    virtual LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) = 0;
    // The window is gone: forget the handle.
    virtual void WindowDestroyed() noexcept = 0;
};

LRESULT CALLBACK WindowTrampoline(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) noexcept;
// Registers (once) a window class of this program that uses the trampoline.
ATOM RegisterTrampolineClass(const wchar_t* ClassName, HBRUSH Background, HICON Icon, HICON SmallIcon);

// Makes a message-only window of one of this program's classes (registered on first use) for the target:
// it takes the target's timers, posts and answers, and no window list or z-order ever sees it. Null when the
// system refuses it.
HWND CreateMessageWindow(const wchar_t* ClassName, TWindowTarget* Target);

// Callbacks that carry no context (a hook's, a platform notice's, the answer to a message sent without
// waiting) find their objects one way: by the class of the objects' message-only windows, among the calling
// thread's, one after another (null to start, null after the last). The callback posts to the window, or
// reaches its target (WindowTargetOf); no pointer is kept for it, so a gone object is simply not found.
HWND NextThreadWindow(const wchar_t* ClassName, HWND After);
// The object that owns a window of one of this program's classes on the calling thread.
TWindowTarget* WindowTargetOf(HWND Wnd);
