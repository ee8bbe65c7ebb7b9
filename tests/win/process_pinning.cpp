// Pinning through the real program, seen from outside: its pin button, F8 and pointing act on another
// program's window, a second copy runs without the key, what was pinned stays pinned after the program ends
// and a new copy can undo it, and a see-through pin is given its own state back when it does.
#include "ProcessHelpers.h"
#include "TargetProcess.h"
#include "TrayTestSupport.h"

namespace {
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
    HWND button = ChildWithClassAndText(main, L"Button", Pin);
    ASSERT_TRUE(list && button);
    int line = ListLineOf(list, L"外部 甲");
    ASSERT_GE(line, 0) << "the refresh did not list the target";

    ClickListLine(main, list, line);
    ::PostMessageW(button, BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return InTopmostBand(target); }));
    EXPECT_TRUE(WaitFor([&] { return WindowText(button) == Unpin; }));

    ::PostMessageW(button, BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return !InTopmostBand(target); }));
    EXPECT_TRUE(WaitFor([&] { return WindowText(button) == Pin; }));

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
    SendKey(VK_F8);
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

// Opens the list's menu of the program for its selected line and plays the keys into it, as a user would.
void ChooseFromListMenu(const TChildProcess& Program, HWND Main, HWND List,
                        const std::vector<TMenuDriver::TKey>& Keys) {
    ::PostMessageW(Main, WM_CONTEXTMENU, WPARAM(List), LPARAM(-1));
    std::vector<HWND> menus;
    ASSERT_TRUE(WaitFor([&] { return !(menus = OpenMenuWindows(Program.Id())).empty(); }));
    for (const TMenuDriver::TKey& key : Keys) {
        ::PostMessageW(menus.front(), key.Msg, key.Code, 1);
        // Opening a submenu takes a pass of the menu loop; later keys belong to it.
        ::Sleep(80);
    }
    ASSERT_TRUE(WaitFor([&] { return OpenMenuWindows(Program.Id()).empty(); }));
}

BYTE Alpha(HWND Wnd) {
    BYTE alpha = 0;
    COLORREF key = 0;
    DWORD flags = 0;
    return ::GetLayeredWindowAttributes(Wnd, &key, &alpha, &flags) ? alpha : 0;
}

TEST(ProcessPinning, PointingPinsAWindowAndItsTransparencyEndsWithTheProgram) {
    TTargetProcess targets({L"外部 丙"});
    HWND target = targets.Window(0);
    ::SetWindowPos(target, HWND_TOP, 720, 60, 280, 200, SWP_SHOWWINDOW);
    TChildProcess program(KESTROW_EXE);
    HWND main = WaitForMainWindow(program);
    ASSERT_TRUE(main);
    HWND list = ChildWithClassAndText(main, L"ListBox", nullptr);
    const int line = ListLineOf(list, L"外部 丙");
    ASSERT_GE(line, 0);
    ClickListLine(main, list, line);

    // "点选置顶(&P)", then a click on the target. The pointer is there before pointing begins: a window shown
    // under it is told where the pointer is by the display, and under load that news can come after a move
    // made later and take the pointer back.
    const POINT onTarget{860, 160};
    SendMouse(MOUSEEVENTF_MOVE, onTarget);
    ChooseFromListMenu(program, main, list, {{WM_CHAR, L'p'}});
    // The command runs after the menu's loop has ended, on the program's own schedule: a click before its
    // window is over the screen would go to the target itself.
    ASSERT_TRUE(WaitFor([] {
        HWND picker = ::FindWindowW(L"KestrowPickerWindow", nullptr);
        return picker && ::IsWindowVisible(picker) && ::GetForegroundWindow() == picker;
    })) << "pointing began";
    SendMouse(MOUSEEVENTF_MOVE, onTarget);
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    SendMouse(MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(WaitFor([&] { return InTopmostBand(target); })) << "pinned by pointing";

    // "透明度(&O)", then 50 %, the last of its levels.
    const TMenuDriver::TKey down{WM_KEYDOWN, VK_DOWN};
    ChooseFromListMenu(program, main, list,
                       {{WM_CHAR, L'o'}, down, down, down, down, down, {WM_KEYDOWN, VK_RETURN}});
    EXPECT_TRUE(WaitFor([&] { return Alpha(target) == BYTE(::MulDiv(255, 50, 100)); }));

    ::PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(5000), 0u);
    EXPECT_EQ(::GetWindowLongW(target, GWL_EXSTYLE) & WS_EX_LAYERED, 0) << "its own state: not layered";
    EXPECT_TRUE(InTopmostBand(target)) << "still pinned";
}

// The pointer shown while pointing is a cursor of the program's resources whose hot spot is the needle's
// tip, at the lower left, at the sizes of 100, 150 and 200 % scaling.
TEST(ProcessPinning, ThePinPointerComesAtEveryCursorSizeWithItsHotSpotAtTheTip) {
    HMODULE exe =
        ::LoadLibraryExW(KESTROW_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_TRUE(exe);
    for (const int size : {32, 48, 64}) {
        SCOPED_TRACE(size);
        HCURSOR cursor = static_cast<HCURSOR>(::LoadImageW(exe, L"PINCURSOR", IMAGE_CURSOR, size, size, 0));
        ASSERT_TRUE(cursor);
        ICONINFO info{};
        ASSERT_TRUE(::GetIconInfo(cursor, &info));
        EXPECT_FALSE(info.fIcon);
        EXPECT_LT(int(info.xHotspot), size / 4);
        EXPECT_GT(int(info.yHotspot), size * 3 / 4);
        if (info.hbmColor)
            ::DeleteObject(info.hbmColor);
        ::DeleteObject(info.hbmMask);
        ::DestroyCursor(cursor);
    }
    ::FreeLibrary(exe);
}
} // namespace

// The record a see-through window carries of its own state, read as any program reads it.
bool CarriesSeeThroughRecord(HWND Wnd) {
    return ::GetPropW(Wnd, L"Kestrow.SeeThrough.Own") && ::GetPropW(Wnd, L"Kestrow.SeeThrough.By");
}

// Pins the listed window with the pin button and makes it see-through at 50 % from the list's menu.
void PinSeeThrough(const TChildProcess& Program, HWND Main, const std::wstring& Line, HWND Target) {
    HWND list = ChildWithClassAndText(Main, L"ListBox", nullptr);
    HWND button = ChildWithClassAndText(Main, L"Button", Pin);
    ASSERT_TRUE(list && button);
    int line = -1;
    ASSERT_TRUE(WaitFor([&] { return (line = ListLineOf(list, Line)) >= 0; }));
    ClickListLine(Main, list, line);
    ::PostMessageW(button, BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return InTopmostBand(Target); }));
    const TMenuDriver::TKey down{WM_KEYDOWN, VK_DOWN};
    ChooseFromListMenu(Program, Main, list,
                       {{WM_CHAR, L'o'}, down, down, down, down, down, {WM_KEYDOWN, VK_RETURN}});
    ASSERT_TRUE(WaitFor([&] { return Alpha(Target) == BYTE(::MulDiv(255, 50, 100)); }));
}

// A copy ended from outside (as Task Manager ends it) gives nothing back; the window keeps the record of its
// own state, and the next copy to start gives it back. A copy started beside a running one leaves that one's
// see-through windows alone, at its start and at its end.
TEST(ProcessPinning, SeeThroughLeftByAnEndedCopyIsGivenBackByTheNextAndARunningCopysIsLeftAlone) {
    TTargetProcess targets({L"外部 戊"});
    HWND target = targets.Window(0);
    const BYTE seeThrough = BYTE(::MulDiv(255, 50, 100));
    TChildProcess first(KESTROW_EXE);
    HWND firstMain = WaitForMainWindow(first);
    ASSERT_TRUE(firstMain);
    PinSeeThrough(first, firstMain, L"外部 戊", target);
    EXPECT_TRUE(CarriesSeeThroughRecord(target));
    {
        TChildProcess second(KESTROW_EXE);
        HWND secondMain = WaitForMainWindow(second);
        ASSERT_TRUE(secondMain);
        // Its start's look at the windows is over before its window shows; the margin is for the changes.
        ::Sleep(500);
        EXPECT_EQ(Alpha(target), seeThrough) << "taken from a copy that runs";
        ::PostMessageW(secondMain, WM_CLOSE, 0, 0);
        EXPECT_EQ(second.Wait(5000), 0u);
        EXPECT_EQ(Alpha(target), seeThrough) << "given back by a copy that did not make it see-through";
        EXPECT_TRUE(CarriesSeeThroughRecord(target));
    }

    ASSERT_TRUE(::TerminateProcess(first.Process(), 7));
    ASSERT_EQ(first.Wait(5000), 7u);
    EXPECT_EQ(Alpha(target), seeThrough) << "nothing of the ended copy ran";
    EXPECT_TRUE(CarriesSeeThroughRecord(target));

    TChildProcess third(KESTROW_EXE);
    HWND thirdMain = WaitForMainWindow(third);
    ASSERT_TRUE(thirdMain);
    EXPECT_TRUE(WaitFor([&] {
        return (::GetWindowLongW(target, GWL_EXSTYLE) & WS_EX_LAYERED) == 0 &&
               !CarriesSeeThroughRecord(target);
    })) << "its own state: not layered, and no record";
    EXPECT_TRUE(InTopmostBand(target)) << "the pin outlives the program";
    ::PostMessageW(thirdMain, WM_CLOSE, 0, 0);
    EXPECT_EQ(third.Wait(5000), 0u);
}

// What the program's pin button offers for the window's line, once the line is selected.
std::wstring LineOffers(HWND Main, const std::wstring& Title) {
    HWND list = ChildWithClassAndText(Main, L"ListBox", nullptr);
    HWND button = ChildWithClassAndText(Main, L"Button", nullptr);
    int line = -1;
    if (!list || !WaitFor([&] { return (line = ListLineOf(list, Title)) >= 0; }))
        return L"(no line)";
    ClickListLine(Main, list, line);
    // The pin button is the one that offers to pin or to unpin.
    for (button = nullptr; (button = ::FindWindowExW(Main, button, L"Button", nullptr));)
        if (WindowText(button) == Pin || WindowText(button) == Unpin)
            break;
    ::Sleep(100);
    return button ? WindowText(button) : L"(no button)";
}

// Pins outlive the program, and the next copy takes them up: closed, or ended by force, the first copy
// leaves two windows pinned, one of them on top by its own program's choice; the next copy's lines offer to
// unpin both, and its "unpin all" unpins the first and leaves the second on top. A copy started beside a
// running one takes none of that one's pins.
TEST(ProcessPinning, TheNextCopyTakesUpThePinsOfOneThatEndedAndNoneOfOneThatRuns) {
    for (const bool byForce : {false, true}) {
        SCOPED_TRACE(byForce ? "ended by force" : "closed");
        TTargetProcess targets({L"外部 早", L"topmost:外部 自"});
        const HWND given = targets.Window(0), own = targets.Window(1);
        const std::wstring titles[] = {L"外部 早", L"外部 自"};
        TChildProcess first(KESTROW_EXE);
        const HWND firstMain = WaitForMainWindow(first);
        ASSERT_TRUE(firstMain);
        HWND firstButton = ChildWithClassAndText(firstMain, L"Button", Pin);
        for (const std::wstring& title : titles) {
            ASSERT_EQ(LineOffers(firstMain, title), Pin);
            ::PostMessageW(firstButton, BM_CLICK, 0, 0);
            ASSERT_TRUE(WaitFor([&] { return WindowText(firstButton) == Unpin; }));
        }
        ASSERT_TRUE(InTopmostBand(given) && InTopmostBand(own));
        {
            TChildProcess beside(KESTROW_EXE);
            const HWND besideMain = WaitForMainWindow(beside);
            ASSERT_TRUE(besideMain);
            // The start's look at earlier runs comes once the copy's loop is idle, so the look is given time.
            for (const std::wstring& title : titles)
                EXPECT_FALSE(WaitFor([&] { return LineOffers(besideMain, title) != Pin; }, 1000))
                    << "taken from a copy that runs";
            ::PostMessageW(besideMain, WM_CLOSE, 0, 0);
            EXPECT_EQ(beside.Wait(5000), 0u);
        }
        if (byForce) {
            ASSERT_TRUE(::TerminateProcess(first.Process(), 1));
            ASSERT_EQ(first.Wait(5000), 1u);
        } else {
            ::PostMessageW(firstMain, WM_CLOSE, 0, 0);
            ASSERT_EQ(first.Wait(5000), 0u);
        }
        ASSERT_TRUE(InTopmostBand(given) && InTopmostBand(own)) << "pins outlive the program";

        TChildProcess next(KESTROW_EXE);
        const HWND main = WaitForMainWindow(next);
        ASSERT_TRUE(main);
        for (const std::wstring& title : titles)
            EXPECT_TRUE(WaitFor([&] { return LineOffers(main, title) == Unpin; })) << "not taken up";
        // "全部还原(&U)" from the list's menu.
        ChooseFromListMenu(next, main, ChildWithClassAndText(main, L"ListBox", nullptr), {{WM_CHAR, L'u'}});
        EXPECT_TRUE(WaitFor([&] { return !InTopmostBand(given); }));
        ::Sleep(1000);
        EXPECT_FALSE(InTopmostBand(given));
        EXPECT_TRUE(InTopmostBand(own)) << "on top by its own choice";
        EXPECT_FALSE(::GetPropW(given, L"Kestrow.Pinned") || ::GetPropW(own, L"Kestrow.Pinned"));
        for (const std::wstring& title : titles)
            EXPECT_EQ(LineOffers(main, title), Pin);
        ::PostMessageW(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(next.Wait(5000), 0u);
    }
}
