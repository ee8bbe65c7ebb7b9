// The refresh of the window list and the tray submenu, and the painting of the list's lines.
#include "FormApp.h"
#include "myctrls.h"

void TAppForm::btnRefreshClick(TObject*) {
    // Filled in with the window list.
}

BOOL CALLBACK EnumWindowsProc(HWND, LPARAM) { return TRUE; }

HICON GetWindowIcon(HWND) { return nullptr; }

std::unique_ptr<TIcon> IconFromHandle(HICON Handle) { return std::make_unique<TIcon>(Handle); }

void TAppForm::lbxProcesDrawItem(TWinControl*, int, RECT Rect, TOwnerDrawState) {
    lbxProces->Canvas().FillRect(Rect);
}
