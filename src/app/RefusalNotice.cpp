// What the user is told when a window does not take its pin.
#include "RefusalNotice.h"

// Turns a refusal into fixed wording, and after a beep shows it at the pin button or, with the
// main window hidden, from the tray icon.
const wchar_t* TRefusalNotice::Words(TRefusal Refusal) {
    switch (Refusal) {
    case TRefusal::AccessDenied:
        return L"该窗口的程序以管理员身份运行，本程序无权移动它。";
    case TRefusal::NotAnswering:
        return L"该窗口的程序没有响应，请等它恢复后再试。";
    // Shares the general text below with any value no case names.
    case TRefusal::KeptItsBand:
        break;
    }
    return L"该窗口没有接受置顶，可能是它的程序不允许。";
}

void TRefusalNotice::Say(TRefusal Refusal) {
    ::MessageBeep(MB_ICONWARNING);
    const wchar_t* title = L"无法置顶";
    const wchar_t* text = Words(Refusal);
    // With both hidden, the beep is all the user gets.
    if (FMainWindow.Visible())
        FBalloon.ShowWarning(FPinButton.Handle(), title, text);
    else if (FTrayIcon.Visible())
        FTrayIcon.ShowWarning(title, text);
}
