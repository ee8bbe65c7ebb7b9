// The program entry: the application object, the main window, the message loop.
#include "DynCalls.h"
#include "FormApp.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    dyn::UseSystemLibrariesOnly();
    TApplication application;
    Application->Initialize();
    Application->Title = L"Tavrik窗口置顶";
    Application->CreateForm(AppForm);
    Application->Run();
    return 0;
}
