// The pinned-window registry, the topmost toggle, the commands on the selected line and the hot key.
#include "FormApp.h"
#include "myctrls.h"

bool IsTopmost(TWindowHandle Window) { return AppForm->TopmostList().IndexOf(HandleToInt64(Window)) >= 0; }

bool TAppForm::ToggleTopmost(TWindowHandle) { return false; }

void TAppForm::WinProcItemClick(TObject*) {}
void TAppForm::btnTopmostClick(TObject*) {}
void TAppForm::lbxProcesClick(TObject*) {}
void TAppForm::pmeuItemsPopup(TObject*) {}
void TAppForm::miSwitchToThisWindowClick(TObject*) {}
void TAppForm::miCloseProcClick(TObject*) {}
void TAppForm::WMHotKey(TMessage&) {}
