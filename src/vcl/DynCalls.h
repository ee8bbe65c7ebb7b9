// Functions the program reaches at run time rather than through the import table: newer than the oldest
// system it runs on, missing from some Wine builds, or in a library only some runs need. Each answers as the
// system would without the feature when the function is not there.
#pragma once
#include <windows.h>
#include <shellapi.h>

namespace dyn {
// Libraries loaded from here on, by the program or by the system on its behalf, come from the system folder
// only. Called first thing, before anything loads a library.
void UseSystemLibrariesOnly();
// The window's dots per inch; 0 when the system keeps none per window.
UINT GetDpiForWindow(HWND Wnd);
// Shell_NotifyIconW, with shell32 loaded on first use: it brings a dozen further libraries into the process,
// and only a minimised window needs it. FALSE when it cannot be had.
BOOL ShellNotifyIcon(DWORD Message, NOTIFYICONDATAW* Data);
// Lets the message reach the window from processes of lower integrity (ChangeWindowMessageFilterEx); a
// system without the filter lets everything through anyway.
void AllowMessageFromLowerIntegrity(HWND Wnd, UINT Msg);
// DwmGetWindowAttribute, with dwmapi loaded on first use; E_NOTIMPL when it cannot be had (no dwmapi), as
// Wine answers for every attribute it does not keep.
HRESULT DwmGetWindowAttribute(HWND Wnd, DWORD Attribute, void* Value, DWORD Size);
} // namespace dyn
