// The program entry: the application object, the main window, the message loop.
#include "FormApp.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    TApplication application;
    Application->Initialize();
    Application->Title = L"Tavrik窗口置顶";
    Application->CreateForm(AppForm);
    Application->Run();
    return 0;
}
