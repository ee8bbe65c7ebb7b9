// Life in the notification area, exit, and the help box.
#include "FormApp.h"

void TAppForm::FormResize(TObject*) {}
void TAppForm::miShowWinClick(TObject*) {}
void TAppForm::trayIconDblClick(TObject*) {}
void TAppForm::miExitClick(TObject*) { Close(); }
void TAppForm::btnHelpClick(TObject*) {}
