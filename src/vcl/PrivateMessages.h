// The program's private window messages, numbered in one place so that no two share a number, whichever
// window receives them.
#pragma once
#include <windows.h>

namespace msg {
constexpr UINT TrayCallback = WM_APP + 1;   // the shell's notices of the tray icon, to its window
constexpr UINT PendingRefresh = WM_APP + 2; // a refresh asked for while none could run, to the main window
constexpr UINT KeepPins = WM_APP + 3;   // a notice that a window may have left the band, to a keeper's window
constexpr UINT RetireHint = WM_APP + 6; // a control's tooltip hid, to the form
constexpr UINT PinAnswer = WM_APP + 7;  // a window answered a keeper's probe, to the keepers' windows
constexpr UINT HotKeyReleased = WM_APP + 8;    // a held hot key came up, from its hook to its window
constexpr UINT SeeThroughRefused = WM_APP + 9; // a window refused its transparency, to the see-through unit
} // namespace msg
