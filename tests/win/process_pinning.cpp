// Pinning through the real program, seen from outside: its pin button and F8 act on another program's window,
// a second copy runs without the key, and what was pinned stays pinned after the program ends.
#include "ProcessHelpers.h"
#include "TargetProcess.h"

namespace {
void PressF8() {
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = VK_F8;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, in, sizeof(INPUT));
}

void MakeForeground(HWND Wnd) {
    ::SetForegroundWindow(Wnd);
    ASSERT_TRUE(WaitFor([Wnd] { return ::GetForegroundWindow() == Wnd; }));
}

bool HotKeyIsFree() {
    if (!::RegisterHotKey(nullptr, 1, 0, VK_F8))
        return false;
    ::UnregisterHotKey(nullptr, 1);
    return true;
}

// Any message box of the process: the program reports nothing, so there must be none.
bool HasMessageBox(DWORD ProcessId) {
    for (HWND box = nullptr; (box = ::FindWindowExW(nullptr, box, L"#32770", nullptr)) != nullptr;) {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(box, &pid);
        if (pid == ProcessId && ::IsWindowVisible(box))
            return true;
    }
    return false;
}

TEST(ProcessPinning, PinButtonPinsTheSelectedWindowOfAnotherProgram) {
    TTargetProcess targets({L"外部 甲"});
    HWND target = targets.Window(0);
    TChildProcess program(KESTROW_EXE);
    HWND main = WaitForMainWindow(program);
    ASSERT_TRUE(main);
    HWND list = ChildWithClassAndText(main, L"ListBox", nullptr);
    HWND button = ChildWithClassAndText(main, L"Button", L"置顶(&T)");
    ASSERT_TRUE(list && button);
    int line = ListLineOf(list, L"外部 甲");
    ASSERT_GE(line, 0) << "the refresh did not list the target";

    // A user's click: the selection moves and the list box tells its parent.
    ::SendMessageW(list, LB_SETCURSEL, WPARAM(line), 0);
    ::SendMessageW(main, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(list), LBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(list));
    ::PostMessageW(button, BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return InTopmostBand(target); }));
    EXPECT_TRUE(WaitFor([&] { return WindowText(button) == L"还原(&T)"; }));

    ::PostMessageW(button, BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return !InTopmostBand(target); }));
    EXPECT_TRUE(WaitFor([&] { return WindowText(button) == L"置顶(&T)"; }));

    ::PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(5000), 0u);
}

TEST(ProcessPinning, SecondCopyRunsWithoutTheKeyAndPinsOutliveTheProgram) {
    TTargetProcess targets({L"外部 乙"});
    HWND target = targets.Window(0);
    TChildProcess first(KESTROW_EXE);
    HWND firstMain = WaitForMainWindow(first);
    ASSERT_TRUE(firstMain);
    TChildProcess second(KESTROW_EXE);
    HWND secondMain = WaitForMainWindow(second);
    ASSERT_TRUE(secondMain);
    ::Sleep(300);
    EXPECT_EQ(second.Wait(0), DWORD(STILL_ACTIVE));
    EXPECT_FALSE(HasMessageBox(second.Id()));
    EXPECT_FALSE(HotKeyIsFree());

    MakeForeground(target);
    PressF8();
    EXPECT_TRUE(WaitFor([&] { return InTopmostBand(target); }));

    ::PostMessageW(firstMain, WM_CLOSE, 0, 0);
    EXPECT_EQ(first.Wait(5000), 0u);
    EXPECT_TRUE(InTopmostBand(target));
    // The second copy registers only at its creation, so it does not take the key over.
    EXPECT_TRUE(HotKeyIsFree());

    ::PostMessageW(secondMain, WM_CLOSE, 0, 0);
    EXPECT_EQ(second.Wait(5000), 0u);
    EXPECT_TRUE(InTopmostBand(target));
}
// A library under a system library's name beside the executable, as a downloads folder may hold one, is
// never loaded: the program's run-time libraries come from the system folder.
TEST(ProcessPinning, NoLibraryLoadsFromBesideTheProgram) {
    const std::wstring folder = PLANTED_FOLDER;
    const std::wstring exe = folder + L"/Kestrow.exe", marker = folder + L"/loaded";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    ::DeleteFileW(marker.c_str());
    ASSERT_TRUE(::CopyFileW(KESTROW_EXE, exe.c_str(), FALSE));
    ASSERT_TRUE(::CopyFileW(PLANTED_DLL, (folder + L"/dwmapi.dll").c_str(), FALSE));
    TTargetProcess targets({L"外部 丁"});
    TChildProcess program(exe);
    HWND main = WaitForMainWindow(program);
    ASSERT_TRUE(main);
    // Listing a window asks whether it is cloaked, which is where the library is needed.
    HWND list = ChildWithClassAndText(main, L"ListBox", nullptr);
    EXPECT_TRUE(WaitFor([&] { return ListLineOf(list, L"外部 丁") >= 0; }));
    ::PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(5000), 0u);
    EXPECT_EQ(::GetFileAttributesW(marker.c_str()), INVALID_FILE_ATTRIBUTES)
        << "the planted library was loaded";
}
} // namespace
