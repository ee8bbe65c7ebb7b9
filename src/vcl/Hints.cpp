// The tooltip that shows a control's hint.
#include "Hints.h"
#include <commctrl.h>

namespace {
TOOLINFOW ToolInfo(HWND Tool, const String& Text) {
    TOOLINFOW info{};
    info.cbSize = sizeof info;
    // The whole control is the tool, named by its window.
    info.uFlags = TTF_IDISHWND;
    info.hwnd = ::GetParent(Tool);
    info.uId = reinterpret_cast<UINT_PTR>(Tool);
    // The tooltip keeps a copy of the text.
    info.lpszText = const_cast<wchar_t*>(Text.c_str());
    return info;
}
} // namespace

TToolTip::TToolTip(HWND Tool) : FTool(Tool) {
    // Owned by the control's top-level window: a pop-up with an owner is no program window, so no list of
    // the desktop's windows shows the tip (titled with its text) as one. The form takes its controls' tips
    // down before its window goes, so the handle this object destroys is always its own.
    FHandle.reset(::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                    WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                    CW_USEDEFAULT, CW_USEDEFAULT, ::GetAncestor(Tool, GA_ROOT), nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr));
    if (!FHandle)
        return;
    TOOLINFOW info = ToolInfo(FTool, FText);
    ::SendMessageW(FHandle.get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    // Titles are one line each, but a long one is wrapped at the screen's width rather than run off it.
    ::SendMessageW(FHandle.get(), TTM_SETMAXTIPWIDTH, 0, ::GetSystemMetrics(SM_CXSCREEN) / 2);
}

void TToolTip::SetText(const String& Text) {
    if (Text == FText || !FHandle)
        return;
    FText = Text;
    // The tool goes and comes back with the new text: a tip that merely changed its text, or was popped,
    // would wait for the pointer to leave the control before it showed again.
    TOOLINFOW info = ToolInfo(FTool, FText);
    FUpdating = true;
    ::SendMessageW(FHandle.get(), TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    ::SendMessageW(FHandle.get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    FUpdating = false;
}

void TToolTip::Relay(const MSG& Message) {
    if (FHandle)
        ::SendMessageW(FHandle.get(), TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&Message));
}
