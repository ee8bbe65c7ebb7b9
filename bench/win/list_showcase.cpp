// Shows the main window over a few windows of its own process with Chinese titles and the system's icons, two
// of them pinned, for the README's picture of the list (Wine gives out icons only for windows of the asking
// process).
#include "FormApp.h"
#include "TestWindows.h"
#include <chrono>

int wmain(int argc, wchar_t** argv) {
    const int seconds = argc > 1 ? _wtoi(argv[1]) : 5;
    TApplication application;
    Application->Initialize();
    Application->Title = L"Tavrik窗口置顶";
    Application->CreateForm(AppForm);

    struct TDemo {
        const wchar_t* Title;
        const wchar_t* Icon;
    } demos[] = {
        {L"记事本 - 会议纪要.txt", IDI_APPLICATION},
        {L"计算器", IDI_QUESTION},
        {L"系统信息", IDI_INFORMATION},
        {L"下载管理器 - 已完成 3 个任务", IDI_WARNING},
        {L"错误报告", IDI_ERROR},
        {L"文件资源管理器 - 文档", IDI_WINLOGO},
    };
    std::vector<std::unique_ptr<TTestWindow>> windows;
    int offset = 0;
    for (const TDemo& d : demos) {
        windows.push_back(
            std::make_unique<TTestWindow>(RegisterTestClass(::LoadIconW(nullptr, d.Icon)), d.Title));
        ::SetWindowPos(windows.back()->Handle(), nullptr, 40 + offset, 40 + offset, 320, 160,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        offset += 30;
    }
    AppForm->Show();
    // Pinned, they stay above the main window: they move to its right, where no picture of it reaches.
    for (const size_t pinned : {size_t(0), size_t(1)}) {
        AppForm->ToggleTopmost(HandleFromWnd(windows[pinned]->Handle()));
        ::SetWindowPos(windows[pinned]->Handle(), nullptr, 800, 40 + 200 * int(pinned), 320, 160,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    AppForm->Close();
    return 0;
}
