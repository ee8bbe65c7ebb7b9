// The balloon: a tracking tooltip of the common controls, made on first use.
#include "BalloonHint.h"
#include "DebugTrace.h"
#include <commctrl.h>

namespace {
constexpr UINT_PTR HideTimerId = 1;
// The window the balloon's one tool belongs to, kept on the balloon for the timer that hides it.
constexpr wchar_t ToolProperty[] = L"Kestrow.BalloonTool";

// The timer belongs to the balloon's own window, so it needs nothing of the object that showed it.
void CALLBACK HideBalloon(HWND Tip, UINT, UINT_PTR Id, DWORD) {
    ::KillTimer(Tip, Id);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = static_cast<HWND>(::GetPropW(Tip, ToolProperty));
    ::SendMessageW(Tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
}

TOOLINFOW ToolOf(HWND Owner, const wchar_t* Text) {
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    tool.hwnd = Owner;
    tool.lpszText = const_cast<wchar_t*>(Text);
    return tool;
}
} // namespace

TBalloonHint::~TBalloonHint() {
    if (FTip)
        ::RemovePropW(FTip.get(), ToolProperty);
}

void TBalloonHint::ShowWarning(HWND Control, const wchar_t* Title, const wchar_t* Text) {
    if (!FTip) {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES};
        ::InitCommonControlsEx(&icc);
        // Owned by the owner window: a pop-up with an owner is no program window, so no list of the
        // desktop's windows shows the balloon (titled with its text) as one. This object lives no longer
        // than the owner's window, so the handle it destroys is always its own.
        FTip.reset(::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                     WS_POPUP | TTS_NOPREFIX | TTS_BALLOON | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, FOwner, nullptr,
                                     ::GetModuleHandleW(nullptr), nullptr));
        if (!FTip) {
            DebugTrace(L"the balloon could not be made");
            return;
        }
        ::SetPropW(FTip.get(), ToolProperty, FOwner);
        TOOLINFOW tool = ToolOf(FOwner, Text);
        ::SendMessageW(FTip.get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        ::SendMessageW(FTip.get(), TTM_SETMAXTIPWIDTH, 0, 300);
    }
    HWND tip = FTip.get();
    TOOLINFOW tool = ToolOf(FOwner, Text);
    ::SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageW(tip, TTM_SETTITLEW, TTI_WARNING, reinterpret_cast<LPARAM>(Title));
    RECT bounds{};
    ::GetWindowRect(Control, &bounds);
    ::SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM((bounds.left + bounds.right) / 2, bounds.bottom));
    ::SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    ::SetTimer(tip, HideTimerId, FShownForMs, HideBalloon);
}

void TBalloonHint::Hide() {
    if (FTip)
        HideBalloon(FTip.get(), 0, HideTimerId, 0);
}

bool TBalloonHint::Shown() const {
    return FTip && ::IsWindowVisible(FTip.get());
}
