// The window and caption that forms and child controls share.
#include "WinControl.h"

String TWinControl::Caption() const {
    if (!FHandle)
        return FCaption;
    int length = ::GetWindowTextLengthW(FHandle);
    // One more for the terminating null that GetWindowTextW writes: a caption of 5 characters
    // takes a buffer of 6, then shrinks to the 5 copied.
    String text(size_t(length) + 1, L'\0');
    text.resize(size_t(::GetWindowTextW(FHandle, text.data(), length + 1)));
    return text;
}

void TWinControl::SetCaption(const String& Value) {
    FCaption = Value;
    if (FHandle)
        ::SetWindowTextW(FHandle, Value.c_str());
}

RECT TWinControl::BoundsRect() const {
    RECT r{};
    // Without a window the rectangle stays all zeros.
    if (FHandle) {
        ::GetWindowRect(FHandle, &r);
        ::MapWindowPoints(HWND_DESKTOP, ::GetParent(FHandle), reinterpret_cast<POINT*>(&r), 2);
    }
    return r;
}

// The base handles nothing and leaves Result untouched.
bool TWinControl::Reflect(UINT, WPARAM, LPARAM, LRESULT&) {
    return false;
}
