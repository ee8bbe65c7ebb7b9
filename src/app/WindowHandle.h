// A window handle as the program keeps it: 32 bits. Windows guarantees that a handle's upper half is the sign
// extension of its lower half, so a 64-bit HWND is rebuilt by sign extension. Tests use the same conversions.
#pragma once
#include <windows.h>
#include <cstdint>
using TWindowHandle = uint32_t;

inline TWindowHandle HandleFromWnd(HWND Wnd) {
    return TWindowHandle(reinterpret_cast<uintptr_t>(Wnd));
}
inline HWND WndFromHandle(TWindowHandle Handle) {
    return reinterpret_cast<HWND>(intptr_t(int32_t(Handle)));
}
// The registry's form of a handle: zero-extended into a signed 64-bit value.
inline int64_t HandleToInt64(TWindowHandle Handle) {
    return int64_t(uint64_t(Handle));
}
// A menu item's tag holds the handle as a 32-bit integer, sign-extended as a tag (an intptr_t) holds one;
// only its lower half is the handle.
inline intptr_t TagFromHandle(TWindowHandle Handle) {
    return intptr_t(int32_t(Handle));
}
inline TWindowHandle HandleFromTag(intptr_t Tag) {
    return TWindowHandle(uint32_t(Tag));
}
