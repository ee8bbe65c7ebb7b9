// The real program in the notification area, driven from outside as the shell and a user would: minimised it
// leaves the taskbar for the tray, a double click brings it back, and "退出(&X)" in the tray menu ends it.
#include "ProcessHelpers.h"
#include "TrayTestSupport.h"

namespace {
const UINT TrayCallback = WM_APP + 1; // the program's tray notification message
const UINT TrayIconId = 1;

HWND TrayWindowOf(DWORD ProcessId) {
    for (HWND w = nullptr; (w = ::FindWindowExW(nullptr, w, L"KestrowTrayWindow", nullptr)) != nullptr;) {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(w, &pid);
        if (pid == ProcessId)
            return w;
    }
    return nullptr;
}
} // namespace

TEST(ProgramTray, MinimiseReopenAndExitFromTheTrayMenu) {
    TChildProcess program(KESTROW_EXE);
    HWND main = WaitForMainWindow(program);
    ASSERT_NE(main, nullptr);
    HWND tray = TrayWindowOf(program.Id());
    ASSERT_NE(tray, nullptr);
    EXPECT_FALSE(IconInTray(tray, TrayIconId));

    ::PostMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(WaitFor([&] { return IconInTray(tray, TrayIconId) && !::IsWindowVisible(main); }));

    // The shell reports a double click as the mouse message in the low word of the callback.
    ::PostMessageW(tray, TrayCallback, TrayIconId, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(WaitFor([&] { return ::IsWindowVisible(main) && !::IsIconic(main); }));
    EXPECT_TRUE(WaitFor([&] { return !IconInTray(tray, TrayIconId); }));

    ::PostMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(WaitFor([&] { return IconInTray(tray, TrayIconId); }));
    ::PostMessageW(tray, TrayCallback, TrayIconId, WM_RBUTTONUP);
    std::vector<HWND> menus;
    ASSERT_TRUE(WaitFor([&] { return !(menus = OpenMenuWindows(program.Id())).empty(); }));
    ::PostMessageW(menus.front(), WM_CHAR, L'x', 1);
    EXPECT_EQ(program.Wait(10000), 0u) << "exit without a question, code 0";
    EXPECT_FALSE(IconInTray(tray, TrayIconId)) << "the icon leaves with the program";
}
