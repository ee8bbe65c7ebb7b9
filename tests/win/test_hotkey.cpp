// The F8 hot key: its registration for the main window's life, what a key press or a notification toggles,
// and a held key: one toggle, and a release watch only while repeats come.
#include "AppFixture.h"
#include "DebugOutput.h"
#include "DynCalls.h"
#include "TargetProcess.h"
#include "myctrls.h"

namespace {
// Presses the keys in order and lets them go in reverse, as a user's chord.
void PressKeys(std::initializer_list<WORD> Keys) {
    std::vector<INPUT> inputs;
    for (WORD key : Keys) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = key;
        inputs.push_back(in);
    }
    for (auto key = std::rbegin(Keys); key != std::rend(Keys); ++key) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = *key;
        in.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(in);
    }
    ::SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
}

class HotKeyTest : public AppFixture {
  protected:
    void SetUp() override {
        // A copy of the program ended by force never gives its atom reference back; start from none, so that
        // the release at close shows.
        for (int i = 0; i < 1000 && ::GlobalFindAtomW(L"MyHotKey"); ++i)
            ::GlobalDeleteAtom(::GlobalFindAtomW(L"MyHotKey"));
        AppFixture::SetUp();
        FTargets = std::make_unique<TTargetProcess>(std::vector<std::wstring>{L"热键 甲"});
        Target = FTargets->Window(0);
    }
    void TearDown() override {
        FTargets.reset();
        AppFixture::TearDown();
    }
    // On a busy machine an activation queued earlier (the main window's showing, the target's start) may land
    // after the target came to the front: the foreground is taken again until it stays a moment.
    static void MakeForeground(HWND Wnd) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            ::SetForegroundWindow(Wnd);
            ASSERT_TRUE(PumpUntil([Wnd] { return ::GetForegroundWindow() == Wnd; }));
            PumpMessages(100);
            if (::GetForegroundWindow() == Wnd)
                return;
        }
        FAIL() << "the window did not stay in the foreground";
    }

    std::unique_ptr<TTargetProcess> FTargets;
    HWND Target = nullptr;
};

TEST_F(HotKeyTest, HeldFromCreationUntilCloseUnderTheSharedAtom) {
    ATOM atom = ::GlobalFindAtomW(L"MyHotKey");
    ASSERT_NE(atom, 0);
    EXPECT_EQ(AppForm->hotKey->Id(), int(atom) - 0xC000);
    EXPECT_FALSE(::RegisterHotKey(nullptr, 1, 0, VK_F8));

    AppForm->Close();
    EXPECT_TRUE(::RegisterHotKey(nullptr, 1, 0, VK_F8));
    ::UnregisterHotKey(nullptr, 1);
    EXPECT_EQ(::GlobalFindAtomW(L"MyHotKey"), 0);
}

// A key another program holds: the program runs on without it, says so once in the debug output with the
// system's reason, and still gives its atom back at close.
TEST_F(HotKeyTest, KeyHeldElsewhereLeavesATraceAndTheAtomIsGivenBack) {
    AppFixture::TearDown();
    ASSERT_TRUE(::RegisterHotKey(nullptr, 1, 0, VK_F8));
    {
        TDebugOutput trace;
        AppFixture::SetUp();
        EXPECT_FALSE(AppForm->hotKey->Registered());
        EXPECT_EQ(trace.Count({"F8", "error 1409"}), 1u);
    }
    EXPECT_NE(::GlobalFindAtomW(L"MyHotKey"), 0);
    AppForm->Close();
    EXPECT_EQ(::GlobalFindAtomW(L"MyHotKey"), 0);
    ::UnregisterHotKey(nullptr, 1);
}

// The hot key is the form's: destroying the form without closing it gives key and atom back all the same.
TEST_F(HotKeyTest, DestroyingTheFormGivesKeyAndAtomBack) {
    ASSERT_NE(::GlobalFindAtomW(L"MyHotKey"), 0);
    FApplication.reset();
    AppForm = nullptr;
    EXPECT_EQ(::GlobalFindAtomW(L"MyHotKey"), 0);
    EXPECT_TRUE(::RegisterHotKey(nullptr, 1, 0, VK_F8));
    ::UnregisterHotKey(nullptr, 1);
}

TEST_F(HotKeyTest, F8TogglesTheForegroundWindowWhoeverOwnsIt) {
    struct TCase {
        bool MainWindowShown;
        bool OnMainWindow;
    };
    for (TCase c : {TCase{false, false}, TCase{true, false}, TCase{true, true}}) {
        SCOPED_TRACE(testing::Message() << "shown " << c.MainWindowShown << ", on main " << c.OnMainWindow);
        if (c.MainWindowShown)
            ShowMainForm();
        HWND wnd = c.OnMainWindow ? AppForm->Handle() : Target;
        MakeForeground(wnd);
        PressKeys({VK_F8});
        EXPECT_TRUE(PumpUntil([&] { return Pinned(wnd); }));
        EXPECT_TRUE(InTopmostBand(wnd));
        MakeForeground(wnd);
        PressKeys({VK_F8});
        EXPECT_TRUE(PumpUntil([&] { return !Pinned(wnd); }));
        EXPECT_FALSE(InTopmostBand(wnd));
    }
}

TEST_F(HotKeyTest, F8WithAModifierDoesNothing) {
    MakeForeground(Target);
    for (WORD modifier : {VK_SHIFT, VK_CONTROL, VK_MENU}) {
        SCOPED_TRACE(modifier);
        PressKeys({modifier, VK_F8});
        PumpMessages(200);
        EXPECT_FALSE(Pinned(Target));
        EXPECT_FALSE(InTopmostBand(Target));
    }
    // The plain key still works, so the quiet above was not a dead hot key.
    MakeForeground(Target);
    PressKeys({VK_F8});
    EXPECT_TRUE(PumpUntil([&] { return Pinned(Target); }));
}

// Only lParam's halves decide; the identifier in wParam is not looked at.
TEST_F(HotKeyTest, NotificationIsJudgedByItsModifierAndKeyHalves) {
    struct TCase {
        WPARAM Id;
        LPARAM LParam;
        bool Acts;
    };
    const WPARAM id = WPARAM(AppForm->hotKey->Id());
    const TCase cases[] = {
        {id, MAKELPARAM(0, VK_F8), true},          {id + 1, MAKELPARAM(0, VK_F8), true},
        {id, MAKELPARAM(MOD_SHIFT, VK_F8), false}, {id, MAKELPARAM(MOD_CONTROL, VK_F8), false},
        {id, MAKELPARAM(0, VK_F7), false},
    };
    MakeForeground(Target);
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "wParam " << c.Id << ", lParam " << std::hex << c.LParam);
        ::PostMessageW(AppForm->hotKey->Handle(), WM_HOTKEY, c.Id, c.LParam);
        PumpMessages(50);
        EXPECT_EQ(Pinned(Target), c.Acts);
        EXPECT_EQ(InTopmostBand(Target), c.Acts);
        if (Pinned(Target))
            AppForm->ToggleTopmost(HandleFromWnd(Target));
    }
}

// F8 shares the one registry but leaves the captions; selecting the window's line then shows it pinned.
TEST_F(HotKeyTest, WindowPinnedByF8ReadsPinnedWhenItsLineIsSelected) {
    ShowMainForm();
    AppForm->lbxProces->Clear();
    AddWindowLine(WindowText(Target), Target);
    AppForm->lbxProces->SetItemIndex(0);

    MakeForeground(Target);
    PressKeys({VK_F8});
    ASSERT_TRUE(PumpUntil([&] { return Pinned(Target); }));
    EXPECT_EQ(PinButtonCaption(), Pin);
    EXPECT_EQ(AppForm->miTopMostProc->Caption, Pin);

    ClickLine(0);
    EXPECT_EQ(PinButtonCaption(), Unpin);
}
// F8 held down: the keyboard repeats its key-down, and Wine sends a notice for each repeat despite
// MOD_NOREPEAT. Once a repeat has been seen, a held key toggles once, whether the notices are handled while
// it is held or only after it came up; the release watch comes with the first repeat and goes with the key;
// the next press toggles again.
TEST_F(HotKeyTest, F8HeldTogglesOnceAndItsReleaseWatchGoesWithTheKey) {
    MakeForeground(Target);
    const struct {
        const char* Name;
        bool HandledWhileHeld;
        bool PinnedAfter;
    } presses[] = {{"handled while held", true, true},
                   {"handled after the release", false, false},
                   {"handled while held, again", true, true},
                   {"handled after the release, again", false, false}};
    for (const auto& press : presses) {
        SCOPED_TRACE(press.Name);
        // An even number, so that toggling at every repeat would end where one toggle does not. The keyboard
        // repeats a key only after its delay, 250 ms at the shortest.
        for (int i = 0; i < 16; ++i) {
            ::keybd_event(VK_F8, 0, 0, 0);
            if (press.HandledWhileHeld)
                PumpMessages(i == 0 ? 300 : 20);
        }
        if (press.HandledWhileHeld) {
            EXPECT_TRUE(AppForm->hotKey->Watching()) << "the repeats started the release watch";
        }
        ::keybd_event(VK_F8, 0, KEYEVENTF_KEYUP, 0);
        PumpMessages(200);
        EXPECT_FALSE(AppForm->hotKey->Watching());
        EXPECT_EQ(Pinned(Target), press.PinnedAfter);
        EXPECT_EQ(InTopmostBand(Target), press.PinnedAfter);
        EXPECT_EQ(::GetForegroundWindow(), Target);
    }
}

// As Windows sends them with MOD_NOREPEAT, one notice per press, however long the key is held: no hook is
// ever put in, and presses in quick succession (well within the keyboard's repeat delay) each toggle.
TEST_F(HotKeyTest, PressesWithoutRepeatsEachToggleAndNeverHook) {
    MakeForeground(Target);
    for (bool pinnedAfter : {true, false, true, false}) {
        ::keybd_event(VK_F8, 0, 0, 0);
        PumpMessages(100);
        EXPECT_FALSE(AppForm->hotKey->Watching());
        EXPECT_EQ(Pinned(Target), pinnedAfter);
        ::keybd_event(VK_F8, 0, KEYEVENTF_KEYUP, 0);
        PumpMessages(100);
        EXPECT_FALSE(AppForm->hotKey->Watching());
    }
    // A press and its release as one input, handled after both.
    PressKeys({VK_F8});
    PumpMessages(100);
    PressKeys({VK_F8});
    PumpMessages(100);
    EXPECT_FALSE(Pinned(Target)) << "two presses, two toggles";
    EXPECT_FALSE(AppForm->hotKey->Watching());
}

// Windows runs no low-level hook for keys that go to a window of higher rights, so F8's release can go
// unseen. The watch goes by itself within about a second of the last key event (the bound is the keyboard's
// longest repeat gap, 1.1 s; a generous margin is added for a slow machine), and the next notice is a new
// press.
TEST_F(HotKeyTest, AReleaseNeverSeenEndsTheWatchWithinASecond) {
    MakeForeground(Target);
    for (int i = 0; i < 4; ++i) {
        ::keybd_event(VK_F8, 0, 0, 0);
        PumpMessages(i == 0 ? 300 : 20);
    }
    ASSERT_TRUE(AppForm->hotKey->Watching());
    ASSERT_TRUE(Pinned(Target));
    const ULONGLONG lastKey = ::GetTickCount64();
    ASSERT_TRUE(PumpUntil([] { return !AppForm->hotKey->Watching(); }, 5000)) << "the hook stayed";
    const ULONGLONG gone = ::GetTickCount64() - lastKey;
    std::printf("[ hot key  ] watch gone %llu ms after the last key (repeat gap %lu ms)\n", gone,
                TKeyPress::RepeatGapMs());
    EXPECT_LE(gone, ULONGLONG(TKeyPress::RepeatGapMs()) + 500);
    // The key is still down: a notice now comes later than any repeat could, so it is a press of its own.
    ::PostMessageW(AppForm->hotKey->Handle(), WM_HOTKEY, WPARAM(AppForm->hotKey->Id()), MAKELPARAM(0, VK_F8));
    EXPECT_TRUE(PumpUntil([&] { return !Pinned(Target); }, 1000)) << "F8 stayed held for good";
    ::keybd_event(VK_F8, 0, KEYEVENTF_KEYUP, 0);
    PumpMessages(100);
}
} // namespace

namespace {
// The modifiers the key was last registered with, as the system was asked.
UINT RegisteredModifiers = ~0u;
BOOL WINAPI WatchedRegisterHotKey(HWND Wnd, int Id, UINT Modifiers, UINT Key) {
    RegisteredModifiers = Modifiers;
    return ::RegisterHotKey(Wnd, Id, Modifiers, Key);
}
} // namespace

// Where the system keeps its promise of one notice per press (MOD_NOREPEAT; Wine ignores the flag), every
// notice is a press: a burst of them, queued while the thread was busy and handled with the key up, toggles
// once for each, and a press that finds the key down again is a press too. No hook comes in.
TEST_F(HotKeyTest, WithoutRepeatsEveryNoticeIsAPressAndTheKeyAsksForNone) {
    AppFixture::TearDown();
    {
        dyn::TStandIn watch(dyn::Functions.RegisterHotKey, &WatchedRegisterHotKey);
        AppFixture::SetUp();
    }
    EXPECT_EQ(RegisteredModifiers, UINT(MOD_NOREPEAT));
    ASSERT_TRUE(AppForm->hotKey->Registered());
    MakeForeground(Target);
    const auto post = [] {
        ::PostMessageW(AppForm->hotKey->Handle(), WM_HOTKEY, WPARAM(AppForm->hotKey->Id()),
                       MAKELPARAM(0, VK_F8));
    };
    for (int i = 0; i < 7; ++i)
        post();
    PumpMessages(300);
    EXPECT_TRUE(Pinned(Target)) << "seven presses, seven toggles";
    EXPECT_TRUE(InTopmostBand(Target));
    // Released and down again before the program looked: a press of its own, not a repeat.
    ::keybd_event(VK_F8, 0, 0, 0);
    PumpMessages(100);
    ::keybd_event(VK_F8, 0, KEYEVENTF_KEYUP, 0);
    ::keybd_event(VK_F8, 0, 0, 0);
    PumpMessages(100);
    ::keybd_event(VK_F8, 0, KEYEVENTF_KEYUP, 0);
    PumpMessages(100);
    EXPECT_TRUE(Pinned(Target)) << "two more presses";
    EXPECT_FALSE(AppForm->hotKey->Watching());
}

// A second press that finds the key down again while the thread was too busy to see the release is a press,
// not the first of a held key's repeats: no latch is set, no hook goes in, and later presses still toggle.
TEST_F(HotKeyTest, APressFoundDownAgainWhileTheThreadWasBusyIsAPress) {
    MakeForeground(Target);
    ::keybd_event(VK_F8, 0, 0, 0);
    PumpMessages(50);
    ASSERT_TRUE(Pinned(Target));
    // Busy: neither the release nor the next press is looked at until both have happened.
    ::keybd_event(VK_F8, 0, KEYEVENTF_KEYUP, 0);
    ::Sleep(300);
    ::keybd_event(VK_F8, 0, 0, 0);
    PumpMessages(TKeyPress::RepeatIntervalMs() + 100);
    EXPECT_FALSE(Pinned(Target)) << "the second press was taken for a repeat";
    EXPECT_FALSE(AppForm->hotKey->Watching());
    ::keybd_event(VK_F8, 0, KEYEVENTF_KEYUP, 0);
    PumpMessages(100);
    PressKeys({VK_F8});
    PumpMessages(TKeyPress::RepeatIntervalMs() + 100);
    EXPECT_TRUE(Pinned(Target)) << "a later press was dropped";
    EXPECT_FALSE(AppForm->hotKey->Watching());
    AppForm->UnpinAll();
}

// Hundreds of presses while the foreground moves among windows of another program: however the toggles
// fell, every window's band agrees with what its line says, and the next press toggles at once.
TEST_F(HotKeyTest, ABurstOfPressesAmongWindowsLeavesEveryPinTrue) {
    TTargetProcess more({L"热键 乙", L"热键 丙", L"热键 丁", L"热键 戊"});
    std::vector<HWND> windows{Target};
    for (size_t i = 0; i < 4; ++i)
        windows.push_back(more.Window(i));
    for (int press = 0; press < 300; ++press) {
        ::SetForegroundWindow(windows[size_t(press) % windows.size()]);
        PressKeys({VK_F8});
        if (press % 10 == 0)
            PumpMessages(0);
    }
    // Let every queued notice, request and check run out.
    PumpMessages(2500);
    for (HWND wnd : windows) {
        SCOPED_TRACE(WindowText(wnd).c_str());
        EXPECT_TRUE(PumpUntil([&] { return InTopmostBand(wnd) == Pinned(wnd); }, 2000));
    }
    MakeForeground(Target);
    const bool before = Pinned(Target);
    PressKeys({VK_F8});
    EXPECT_TRUE(PumpUntil([&] { return Pinned(Target) != before; }, 500)) << "the next press toggles at once";
    EXPECT_TRUE(PumpUntil([&] { return InTopmostBand(Target) == Pinned(Target); }));
    EXPECT_FALSE(AppForm->hotKey->Watching());
}
