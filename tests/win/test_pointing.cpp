// Pinning by pointing: the next left click anywhere toggles the pin of the window clicked, as a user's real
// click does (input synthesised with SendInput); the click reaches no other window. Esc, a right click, a
// click on the program's own window, another program coming to the front, the loss of the capture or the
// time's end end pointing without a change, and nothing of pointing remains afterwards: no window, no
// capture, no system cursor replaced, no hook. The shell (stand-ins of its classes, and of the shell window)
// is never listed, toggled or picked.
#include "AppFixture.h"
#include "DynCalls.h"
#include "TargetProcess.h"
#include "TestWindows.h"
#include <cstdlib>
#include <cstring>

namespace {
POINT CentreOf(HWND Wnd) {
    RECT r{};
    ::GetWindowRect(Wnd, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}
// The pointer moved to a point, and seen there. In Wine's virtual desktop the move goes through the X server,
// and a late motion event of the pointer's last place can put it back there: the move is made again until
// the pointer stays.
void MoveTo(POINT At) {
    const auto there = [At] {
        POINT now{};
        ::GetCursorPos(&now);
        return std::abs(now.x - At.x) <= 1 && std::abs(now.y - At.y) <= 1;
    };
    for (int attempt = 0; attempt < 5; ++attempt) {
        SendMouse(MOUSEEVENTF_MOVE, At);
        if (PumpUntil(there, 1000)) {
            PumpMessages(50);
            if (there())
                return;
        }
    }
    ADD_FAILURE() << "the pointer does not stay at " << At.x << "," << At.y;
}
// A click: pointer moved there, button down, button up.
void Click(POINT At, DWORD Down, DWORD Up) {
    MoveTo(At);
    SendMouse(Down);
    PumpMessages(30);
    SendMouse(Up);
}
void LeftClick(POINT At) {
    Click(At, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
}
// Alt+F4, as a user closes the window in front.
void SendAltF4() {
    INPUT in[4]{};
    const WORD keys[4] = {VK_MENU, VK_F4, VK_F4, VK_MENU};
    for (int i = 0; i < 4; ++i) {
        in[i].type = INPUT_KEYBOARD;
        in[i].ki.wVk = keys[i];
        in[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
    }
    ::SendInput(4, in, sizeof(INPUT));
}
bool PointingOn() {
    return AppForm->pickWindow->Active();
}
// Nothing of pointing is left: no window of the picker's class, no capture held.
void ExpectNothingRemains() {
    EXPECT_EQ(AppForm->pickWindow->Handle(), nullptr);
    EXPECT_EQ(::FindWindowW(L"KestrowPickerWindow", nullptr), nullptr);
    EXPECT_EQ(::GetCapture(), nullptr);
}

// Replaces the test executable's import of a user32 function, which the program's code calls through, for
// the life of the object; a function the executable does not import is one the program never calls.
class TImportWatch {
  public:
    TImportWatch(const char* Name, void* Replacement) {
        auto* base = reinterpret_cast<BYTE*>(::GetModuleHandleW(nullptr));
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
            base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
        const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        for (auto* library = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
             library->Name; ++library) {
            if (::lstrcmpiA(reinterpret_cast<const char*>(base + library->Name), "user32.dll") != 0)
                continue;
            auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
            auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
            for (; names->u1.AddressOfData; ++names, ++slots) {
                if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                    continue;
                const auto* byName =
                    reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
                if (std::strcmp(reinterpret_cast<const char*>(byName->Name), Name) != 0)
                    continue;
                FSlot = reinterpret_cast<void**>(&slots->u1.Function);
                FOriginal = *FSlot;
                Write(Replacement);
            }
        }
    }
    ~TImportWatch() {
        if (FSlot)
            Write(FOriginal);
    }
    TImportWatch(const TImportWatch&) = delete;
    TImportWatch& operator=(const TImportWatch&) = delete;
    void* Original() const { return FOriginal; }

  private:
    void Write(void* Address) {
        DWORD protection = 0;
        ::VirtualProtect(FSlot, sizeof(void*), PAGE_READWRITE, &protection);
        *FSlot = Address;
        ::VirtualProtect(FSlot, sizeof(void*), protection, &protection);
    }
    void** FSlot = nullptr;
    void* FOriginal = nullptr;
};

// What the program asked of the session's cursors and hooks while watched.
struct TSessionCalls {
    int SystemCursorsReplaced = 0;
    int CursorSchemeReloads = 0;
    int LowLevelHooks = 0;
    int CursorsShown = 0;
    void* SystemParametersInfo = nullptr;
    void* SetWindowsHookEx = nullptr;
    void* SetCursor = nullptr;
};
TSessionCalls& SessionCalls() {
    static TSessionCalls calls;
    return calls;
}
BOOL WINAPI WatchedSetSystemCursor(HCURSOR Cursor, DWORD) {
    // Never passed on: the session's arrow stays as it is whatever the program asks.
    ++SessionCalls().SystemCursorsReplaced;
    ::DestroyCursor(Cursor);
    return TRUE;
}
BOOL WINAPI WatchedSystemParametersInfoW(UINT Action, UINT Param, void* Value, UINT Flags) {
    if (Action == SPI_SETCURSORS) {
        ++SessionCalls().CursorSchemeReloads;
        return TRUE;
    }
    return reinterpret_cast<decltype(&::SystemParametersInfoW)>(SessionCalls().SystemParametersInfo)(
        Action, Param, Value, Flags);
}
HHOOK WINAPI WatchedSetWindowsHookExW(int Hook, HOOKPROC Proc, HINSTANCE Instance, DWORD Thread) {
    if (Hook == WH_MOUSE_LL || Hook == WH_KEYBOARD_LL)
        ++SessionCalls().LowLevelHooks;
    return reinterpret_cast<decltype(&::SetWindowsHookExW)>(SessionCalls().SetWindowsHookEx)(
        Hook, Proc, Instance, Thread);
}
HCURSOR WINAPI WatchedSetCursor(HCURSOR Cursor) {
    ++SessionCalls().CursorsShown;
    return reinterpret_cast<decltype(&::SetCursor)>(SessionCalls().SetCursor)(Cursor);
}

// Button messages a window of the test's own receives, on a thread of its own.
std::atomic<int> ButtonMessages{0};
LRESULT CALLBACK CountingProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    const bool button = (Msg >= WM_LBUTTONDOWN && Msg <= WM_MBUTTONDBLCLK) ||
                        (Msg >= WM_NCLBUTTONDOWN && Msg <= WM_NCMBUTTONDBLCLK) || Msg == WM_MOUSEACTIVATE;
    if (button)
        ++ButtonMessages;
    return ::DefWindowProcW(Wnd, Msg, WParam, LParam);
}
} // namespace

class Pointing : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        ShowMainForm();
        FTargets = std::make_unique<TTargetProcess>(std::vector<std::wstring>{L"点 甲"});
        A = FTargets->Window(0);
        // The target in front, clear of the main window, where the clicks land.
        ::SetWindowPos(A, HWND_TOP, 720, 60, 280, 200, SWP_SHOWWINDOW);
        // Another process takes the foreground when its thread gets to it: pointing must not start before,
        // or that late activation would end it.
        ::SetForegroundWindow(A);
        ASSERT_TRUE(PumpUntil([this] { return ::GetForegroundWindow() == A; }));
        PumpMessages(100);
    }
    void TearDown() override {
        FTargets.reset();
        AppFixture::TearDown();
    }
    std::unique_ptr<TTargetProcess> FTargets;
    HWND A = nullptr;
};

TEST_F(Pointing, ALeftClickTogglesThePinOfTheWindowClickedAndEndsPointing) {
    EXPECT_FALSE(PointingOn());
    EXPECT_EQ(AppForm->pickWindow->Handle(), nullptr) << "no window, no timer before pointing";
    for (const bool pinned : {true, false}) {
        SCOPED_TRACE(pinned);
        Choose(pinned ? AppForm->miPickWin : AppForm->miPickProc);
        ASSERT_TRUE(PointingOn());
        LeftClick(CentreOf(A));
        EXPECT_TRUE(PumpUntil([&] { return InTopmostBand(A) == pinned; }));
        EXPECT_EQ(AppForm->IsTopmost(HandleFromWnd(A)), pinned);
        EXPECT_FALSE(PointingOn());
        ExpectNothingRemains();
        // Two clicks on one spot would make a double click.
        PumpMessages(int(::GetDoubleClickTime()) + 100);
    }
    // Pointing is over: a click is only a click again.
    LeftClick(CentreOf(A));
    PumpMessages(300);
    EXPECT_FALSE(AppForm->IsTopmost(HandleFromWnd(A)));
}

TEST_F(Pointing, EachEndingEndsPointingWithoutAChangeAndLeavesNothing) {
    constexpr UINT shortTimeoutMs = 300;
    const struct {
        const char* Ending;
        std::function<void()> Run;
        UINT TimeoutMs;
    } endings[] = {
        {"Esc", [] { SendKey(VK_ESCAPE); }, TAppForm::PickTimeoutMs},
        {"Alt+F4", [] { SendAltF4(); }, TAppForm::PickTimeoutMs},
        {"right click", [this] { Click(CentreOf(A), MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP); },
         TAppForm::PickTimeoutMs},
        {"click on the main window", [] { LeftClick(CentreOf(AppForm->lbxProces->Handle())); },
         TAppForm::PickTimeoutMs},
        {"another program to the front", [this] { ::SetForegroundWindow(A); }, TAppForm::PickTimeoutMs},
        {"capture taken", [] { ::SetCapture(AppForm->Handle()); }, TAppForm::PickTimeoutMs},
        {"the time's end", [] {}, shortTimeoutMs},
    };
    // The menus start pointing with the time the README and the guide promise a user, ten seconds; the rows
    // below end pointing well before it.
    AppForm->StartPicking();
    EXPECT_EQ(AppForm->pickWindow->TimeoutMs(), 10000u);
    SendKey(VK_ESCAPE);
    ASSERT_TRUE(PumpUntil([] { return !PointingOn(); }, 5000));
    PumpMessages(int(::GetDoubleClickTime()) + 100);
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.Ending);
        // Pointing starts from the main window's menu, with that window in front: a click on it finds it.
        ::SetForegroundWindow(AppForm->Handle());
        PumpMessages(50);
        const ULONGLONG start = ::GetTickCount64();
        AppForm->StartPicking(ending.TimeoutMs);
        ASSERT_TRUE(PointingOn());
        EXPECT_EQ(::GetForegroundWindow(), AppForm->pickWindow->Handle());
        EXPECT_EQ(::GetCapture(), AppForm->pickWindow->Handle());
        ending.Run();
        EXPECT_TRUE(PumpUntil([] { return !PointingOn(); }, 5000));
        if (ending.TimeoutMs == shortTimeoutMs) {
            EXPECT_GE(::GetTickCount64() - start, shortTimeoutMs - 20) << "not before the time's end";
        }
        ::ReleaseCapture();
        EXPECT_FALSE(InTopmostBand(A));
        EXPECT_EQ(AppForm->TopmostList().Count(), 0);
        ExpectNothingRemains();
        PumpMessages(int(::GetDoubleClickTime()) + 100);
    }
}

TEST_F(Pointing, TheClickThatEndsPointingReachesNoWindowBelow) {
    TWindowOnThread below(L"点 乙", CountingProc, nullptr);
    ::SetWindowPos(below.Handle(), HWND_TOP, 300, 300, 300, 200, SWP_SHOWWINDOW);
    ::SetForegroundWindow(below.Handle());
    PumpMessages(100);
    const struct {
        const char* Click;
        DWORD Down, Up;
    } clicks[] = {{"left", MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP},
                  {"right", MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP}};
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.Click);
        ButtonMessages = 0;
        AppForm->StartPicking();
        ASSERT_TRUE(PointingOn());
        Click(CentreOf(below.Handle()), click.Down, click.Up);
        EXPECT_TRUE(PumpUntil([] { return !PointingOn(); }));
        PumpMessages(300);
        EXPECT_EQ(ButtonMessages.load(), 0);
        PumpMessages(int(::GetDoubleClickTime()) + 100);
    }
    // The same click without pointing reaches the window: the count sees a click when there is one.
    LeftClick(CentreOf(below.Handle()));
    EXPECT_TRUE(PumpUntil([] { return ButtonMessages.load() > 0; }));
}

TEST_F(Pointing, ThePinPointerIsTheProgramsOwnAndTheSessionsCursorsAndHooksAreLeftAlone) {
    TSessionCalls& calls = SessionCalls();
    calls = {};
    TImportWatch systemCursor("SetSystemCursor", reinterpret_cast<void*>(WatchedSetSystemCursor));
    TImportWatch parameters("SystemParametersInfoW", reinterpret_cast<void*>(WatchedSystemParametersInfoW));
    calls.SystemParametersInfo = parameters.Original();
    TImportWatch hooks("SetWindowsHookExW", reinterpret_cast<void*>(WatchedSetWindowsHookExW));
    calls.SetWindowsHookEx = hooks.Original();
    TImportWatch cursor("SetCursor", reinterpret_cast<void*>(WatchedSetCursor));
    calls.SetCursor = cursor.Original();
    ASSERT_NE(calls.SetCursor, nullptr) << "the program shows its pointer with SetCursor";

    AppForm->StartPicking();
    ASSERT_TRUE(PointingOn());
    MoveTo(CentreOf(A));
    const HCURSOR pin = AppForm->pickWindow->PinCursor();
    ASSERT_NE(pin, nullptr);
    CURSORINFO shown{};
    shown.cbSize = sizeof shown;
    ASSERT_TRUE(::GetCursorInfo(&shown));
    EXPECT_EQ(shown.hCursor, pin) << "the pin pointer shows over the picker's window";
    ICONINFO info{};
    ASSERT_TRUE(::GetIconInfo(pin, &info));
    BITMAP mask{};
    ::GetObjectW(info.hbmMask, sizeof mask, &mask);
    ::DeleteObject(info.hbmMask);
    if (info.hbmColor)
        ::DeleteObject(info.hbmColor);
    EXPECT_EQ(mask.bmWidth, ::GetSystemMetrics(SM_CXCURSOR)) << "loaded at the size for the monitor's DPI";
    LeftClick(CentreOf(A));
    EXPECT_TRUE(PumpUntil([&] { return Pinned(A); }));
    AppForm->StartPicking();
    SendKey(VK_ESCAPE);
    EXPECT_TRUE(PumpUntil([] { return !PointingOn(); }));

    EXPECT_GT(calls.CursorsShown, 0) << "the watch sees the program's calls";
    EXPECT_EQ(calls.SystemCursorsReplaced, 0);
    EXPECT_EQ(calls.CursorSchemeReloads, 0);
    EXPECT_EQ(calls.LowLevelHooks, 0);
}

TEST_F(Pointing, APickerDestroyedWhilePointingLeavesNothing) {
    auto picker = std::make_unique<TWindowPicker>(nullptr);
    ASSERT_TRUE(picker->Start(L"PINCURSOR", TAppForm::PickTimeoutMs));
    const HWND window = picker->Handle();
    ASSERT_TRUE(::IsWindow(window));
    picker.reset();
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(::GetCapture(), nullptr);
}

// The shell is never a target: stand-ins of its window classes in this process, and an ordinary window
// named the shell window through the seam, are not listed, and a toggle or a pick leaves them as they are.
TEST_F(Pointing, TheShellIsNeverListedToggledOrPicked) {
    std::vector<std::unique_ptr<TTestWindow>> shell;
    for (const wchar_t* className : {L"Progman", L"WorkerW", L"Shell_TrayWnd", L"Shell_SecondaryTrayWnd"}) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = className;
        ::RegisterClassExW(&wc);
        shell.push_back(std::make_unique<TTestWindow>(className, std::wstring(L"壳 ") + className));
    }
    TTestWindow ordinary(RegisterTestClass(nullptr), L"壳 普通");
    const HWND shellWindow = ordinary.Handle();
    AppForm->RefreshWindows();
    ASSERT_GE(LineOf(shellWindow), 0) << "an ordinary window is listed";
    ASSERT_GE(LineOf(A), 0);

    static HWND standInShell = nullptr;
    standInShell = shellWindow;
    dyn::TStandIn shellStandIn(
        dyn::Functions.GetShellWindow, +[]() -> HWND { return standInShell; });
    AppForm->RefreshWindows();
    std::vector<HWND> targets{shellWindow};
    for (const auto& window : shell)
        targets.push_back(window->Handle());
    for (const HWND target : targets) {
        SCOPED_TRACE(target == shellWindow ? "the shell window" : "a window of a shell class");
        EXPECT_EQ(LineOf(target), -1);
        EXPECT_FALSE(AppForm->ToggleTopmost(HandleFromWnd(target)));
        EXPECT_FALSE(InTopmostBand(target));
    }
    EXPECT_EQ(AppForm->TopmostList().Count(), 0);

    // Another program's window named the shell window, under the pointer: the pick ends pointing unchanged.
    standInShell = A;
    AppForm->RefreshWindows();
    EXPECT_EQ(LineOf(A), -1);
    AppForm->StartPicking();
    ASSERT_TRUE(PointingOn());
    LeftClick(CentreOf(A));
    EXPECT_TRUE(PumpUntil([] { return !PointingOn(); }));
    PumpMessages(200);
    EXPECT_FALSE(InTopmostBand(A));
    EXPECT_EQ(AppForm->TopmostList().Count(), 0);
}

// While pointing, a pinned window that leaves the band is not put back: it would rise above the picker's
// window and take the click. It is put back once pointing ends.
TEST_F(Pointing, APinnedWindowThatLeavesTheBandIsPutBackOnlyOncePointingEnds) {
    ASSERT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(A)));
    // Past the time a request is given, so that the departure is a new one.
    PumpMessages(1100);
    AppForm->StartPicking();
    ASSERT_TRUE(PointingOn());
    ::SetWindowPos(A, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    PumpMessages(int(3 * TPinKeeper::CheckIntervalMs));
    ASSERT_TRUE(PointingOn());
    EXPECT_FALSE(InTopmostBand(A)) << "put back while pointing";
    EXPECT_TRUE(Pinned(A));
    SendKey(VK_ESCAPE);
    ASSERT_TRUE(PumpUntil([] { return !PointingOn(); }));
    EXPECT_TRUE(PumpUntil([this] { return InTopmostBand(A); }, 1500)) << "not put back after pointing";
}

// A click on a window's child control means the top-level window it belongs to.
TEST(PointingTarget, AClickOnAChildControlMeansItsTopLevelWindow) {
    TTargetProcess targets({L"child:点 子"});
    const HWND wnd = targets.Window(0);
    ::SetWindowPos(wnd, HWND_TOPMOST, 720, 300, 280, 200, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    const POINT centre = CentreOf(wnd);
    ASSERT_TRUE(PumpUntil([&] { return ::GetAncestor(::WindowFromPoint(centre), GA_ROOT) == wnd; }));
    ASSERT_NE(::WindowFromPoint(centre), wnd) << "the child control lies under the point";
    OtherWindows::TShellWindows shell;
    shell.Find();
    EXPECT_EQ(TPointingSession::TargetAt(centre, shell), std::optional<TWindowHandle>(HandleFromWnd(wnd)));
}
