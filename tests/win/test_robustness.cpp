// Robustness of the whole main window: failing handlers of every kind, commands on windows that vanished or
// hang, and long runs of refreshes and toggles.
#include "AppFixture.h"
#include "TargetProcess.h"
#include "TestWindows.h"
#include "myctrls.h"
#include <psapi.h>
#include <cstdio>

namespace {
using TClock = std::chrono::steady_clock;

long long ElapsedMs(TClock::time_point Start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - Start).count();
}

// Wine 8 leaves PrivateUsage at 0; its page-file figure is the same count of private committed bytes, as on
// Windows.
size_t PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                sizeof counters))
        ADD_FAILURE() << "GetProcessMemoryInfo failed, error " << ::GetLastError();
    return counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
}

class Robustness : public AppFixture {
  protected:
    // The only line of the list, for the given window, selected the way a user's click selects it.
    static void ListOnly(HWND Wnd) {
        AppForm->lbxProces->Clear();
        AddWindowLine(L"Robust target", Wnd);
        ClickLine(0);
    }
    // A tray submenu entry for the window, made as the refresh makes them.
    static TMenuItem* TrayEntry(HWND Wnd) {
        TMenuItem* item = AppForm->miWinProcs->Add(std::make_unique<TMenuItem>());
        item->Tag = TagFromHandle(HandleFromWnd(Wnd));
        item->OnClick = [](TObject* Sender) { AppForm->WinProcItemClick(Sender); };
        return item;
    }
    // The proof that the program still works: pin and unpin the window with the button, band and registry
    // following.
    static void ExpectPinButtonWorks(HWND Wnd) {
        ListOnly(Wnd);
        PressPinButton();
        EXPECT_TRUE(Pinned(Wnd) && InTopmostBand(Wnd));
        EXPECT_EQ(PinButtonCaption(), Unpin);
        PressPinButton();
        EXPECT_FALSE(Pinned(Wnd) || InTopmostBand(Wnd));
    }
};

// Every kind of handler fails once; the error box shows that failure exactly once and the window goes on.
TEST_F(Robustness, AFailureInAnyKindOfHandlerIsShownOnceAndTheProgramGoesOn) {
    const std::wstring cls = RegisterTestClass(nullptr);
    TTestWindow target(cls, L"Robust target");
    ShowMainForm();
    ListOnly(target.Handle());
    HWND list = AppForm->lbxProces->Handle();

    struct TCase {
        const wchar_t* Kind;
        std::function<void(std::function<void()> Fail)> Install;
        std::function<void()> Trigger;
    };
    const TCase cases[] = {
        {L"click",
         [](auto Fail) {
             AppForm->btnRefresh->OnClick = [Fail, next = AppForm->btnRefresh->OnClick](TObject* S) {
                 Fail();
                 next(S);
             };
         },
         [] { Click(AppForm->btnRefresh); }},
        {L"draw",
         [](auto Fail) {
             AppForm->lbxProces->OnDrawItem = [Fail, next = AppForm->lbxProces->OnDrawItem](
                                                  TWinControl* C, int I, RECT R, TOwnerDrawState S) {
                 Fail();
                 next(C, I, R, S);
             };
         },
         [list] {
             ::InvalidateRect(list, nullptr, TRUE);
             ::UpdateWindow(list);
         }},
        {L"popup",
         [](auto Fail) {
             AppForm->pmeuItems->OnPopup = [Fail, next = AppForm->pmeuItems->OnPopup](TObject* S) {
                 Fail();
                 next(S);
             };
         },
         // Only the first opening fails, and that one never reaches the menu's own loop.
         [list] { ::SendMessageW(AppForm->Handle(), WM_CONTEXTMENU, WPARAM(list), LPARAM(-1)); }},
        {L"show",
         [](auto Fail) {
             AppForm->OnShow = [Fail, next = AppForm->OnShow](TObject* S) {
                 Fail();
                 next(S);
             };
         },
         [] {
             AppForm->Hide();
             AppForm->Show();
         }},
        {L"hot key",
         [](auto Fail) {
             AppForm->hotKey->OnPress = [Fail, next = AppForm->hotKey->OnPress](TObject* S) {
                 Fail();
                 next(S);
             };
         },
         [] {
             ::SendMessageW(AppForm->hotKey->Handle(), WM_HOTKEY, WPARAM(AppForm->hotKey->Id()),
                            MAKELPARAM(0, VK_F8));
         }},
        {L"tray double click",
         [](auto Fail) {
             AppForm->trayIcon->OnDblClick = [Fail, next = AppForm->trayIcon->OnDblClick](TObject* S) {
                 Fail();
                 next(S);
             };
         },
         [] {
             ::SendMessageW(AppForm->trayIcon->Handle(), TTrayIcon::CallbackMessage, TTrayIcon::IconId,
                            WM_LBUTTONDBLCLK);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Kind, c.Kind + wcslen(c.Kind)));
        const std::wstring message = std::wstring(L"robust ") + c.Kind;
        auto failures = std::make_shared<int>(0);
        c.Install([failures, message] {
            if ((*failures)++ == 0)
                throw Exception(message);
        });
        {
            TBoxWatcher watcher(KestrowTitle);
            c.Trigger();
            ASSERT_TRUE(PumpUntil([&] { return !watcher.Boxes().empty(); }));
            // Time for a second box, should the failure be reported twice.
            PumpMessages(300);
            std::vector<TBoxWatcher::TBox> boxes = watcher.Boxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].Text, message + L".");
        }
        ExpectPinButtonWorks(target.Handle());
    }
}

// What runs a command on the selected line or the tray entry made for the window.
struct TCommand {
    const char* Name;
    std::function<void(HWND Wnd)> Run;
};
const TCommand Commands[] = {
    {"pin button", [](HWND) { PressPinButton(); }},
    {"popup pin caption", [](HWND) { OpenListMenu(); }},
    {"bring to front", [](HWND) { AppForm->BringSelectedToFront(); }},
    {"close", [](HWND) { AppForm->CloseSelected(); }},
    {"tray entry",
     [](HWND Wnd) {
         for (int i = 0; i < AppForm->miWinProcs->Count(); ++i)
             if (AppForm->miWinProcs->Items(i)->Tag == TagFromHandle(HandleFromWnd(Wnd)))
                 Choose(AppForm->miWinProcs->Items(i));
     }},
};

// The captions shown must be those of what the registry records.
void ExpectCaptionsFollowTheRegistry(HWND Wnd, const char* Command) {
    const bool pinned = AppForm->IsTopmost(HandleFromWnd(Wnd));
    if (std::string(Command) == "pin button") {
        EXPECT_EQ(PinButtonCaption(), pinned ? Unpin : Pin);
    } else if (std::string(Command) == "popup pin caption") {
        EXPECT_EQ(AppForm->miTopMostProc->Caption, pinned ? Unpin : Pin);
    }
}

// A pinned window closes after it was listed: no command fails, none waits, and whatever toggles it forgets
// it.
TEST_F(Robustness, CommandsOnAWindowThatVanishedFailNothingAndForgetIt) {
    const std::wstring cls = RegisterTestClass(nullptr);
    ShowMainForm();
    for (const TCommand& command : Commands) {
        SCOPED_TRACE(command.Name);
        auto target = std::make_unique<TTestWindow>(cls, L"Robust vanishing");
        const HWND wnd = target->Handle();
        ListOnly(wnd);
        TrayEntry(wnd);
        AppForm->ToggleTopmost(HandleFromWnd(wnd));
        ASSERT_TRUE(Pinned(wnd));
        target.reset();
        ASSERT_FALSE(::IsWindow(wnd));

        TBoxWatcher watcher(KestrowTitle);
        const auto start = TClock::now();
        EXPECT_NO_THROW(command.Run(wnd));
        EXPECT_LT(ElapsedMs(start), 500);
        PumpMessages(100);
        EXPECT_TRUE(watcher.Boxes().empty());
        ExpectCaptionsFollowTheRegistry(wnd, command.Name);
        const std::string name = command.Name;
        if (name == "pin button" || name == "tray entry") {
            EXPECT_FALSE(Pinned(wnd)) << "a toggle drops the closed window from the registry";
        } else if (name == "close") {
            EXPECT_EQ(AppForm->lbxProces->Count(), 0);
        }
        AppForm->miWinProcs->Clear();
        // The registry must not keep a handle that a later window could be given.
        if (Pinned(wnd))
            AppForm->ToggleTopmost(HandleFromWnd(wnd));
    }
    TTestWindow survivor(cls, L"Robust survivor");
    ExpectPinButtonWorks(survivor.Handle());
}

// A window of another program whose thread stops answering for a while (suspended from here, resumed by a
// watchdog so that nothing here can wait forever): a command may not make the main window wait for it, and
// once it answers again registry and band agree.
TEST_F(Robustness, CommandsOnAHungWindowReturnAtOnceAndRegistryAndBandAgreeAfterwards) {
    constexpr int HangMs = 3000;
    constexpr int BoundMs = 1000;
    ShowMainForm();
    TTargetProcess targets({L"Robust hung"});
    const HWND wnd = targets.Window(0);
    ASSERT_TRUE(wnd);
    HANDLE thread = ::OpenThread(THREAD_SUSPEND_RESUME, FALSE, ::GetWindowThreadProcessId(wnd, nullptr));
    ASSERT_TRUE(thread);
    for (const TCommand& command : Commands) {
        SCOPED_TRACE(command.Name);
        if (std::string(command.Name) == "close")
            continue; // last: it takes the window away
        ListOnly(wnd);
        TrayEntry(wnd);
        const bool before = Pinned(wnd);

        TBoxWatcher watcher(KestrowTitle);
        ASSERT_NE(::SuspendThread(thread), DWORD(-1));
        std::thread watchdog([thread] {
            ::Sleep(HangMs);
            ::ResumeThread(thread);
        });
        const auto start = TClock::now();
        EXPECT_NO_THROW(command.Run(wnd));
        const long long spent = ElapsedMs(start);
        std::printf("[ robust   ] %s on a hung window: %lld ms\n", command.Name, spent);
        EXPECT_LT(spent, BoundMs) << "the main window waited for the hung window";
        watchdog.join();
        PumpMessages(200);
        EXPECT_TRUE(watcher.Boxes().empty());
        EXPECT_EQ(Pinned(wnd), InTopmostBand(wnd)) << "was pinned: " << before;
        ExpectCaptionsFollowTheRegistry(wnd, command.Name);
        AppForm->miWinProcs->Clear();
    }
    // Close last: the request is only queued, so the hung window costs nothing and goes once it answers.
    ListOnly(wnd);
    ASSERT_NE(::SuspendThread(thread), DWORD(-1));
    const auto start = TClock::now();
    AppForm->CloseSelected();
    EXPECT_LT(ElapsedMs(start), BoundMs);
    EXPECT_EQ(AppForm->lbxProces->Count(), 0);
    ::ResumeThread(thread);
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(wnd); }, 5000));
    ::CloseHandle(thread);
}

// A window that answers at once yet takes seconds over being moved (its thread sits in WM_WINDOWPOSCHANGING):
// no command that moves it makes the main window wait for the move.
TEST_F(Robustness, CommandsOnAWindowThatIsSlowToMoveReturnAtOnce) {
    constexpr int MoveMs = 3000;
    constexpr int BoundMs = 1000;
    struct TSlowMover {
        std::atomic<bool> Armed{false};
        static LRESULT CALLBACK Proc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
            auto* self = reinterpret_cast<TSlowMover*>(::GetWindowLongPtrW(Wnd, GWLP_USERDATA));
            if (self && Msg == WM_WINDOWPOSCHANGING && self->Armed.exchange(false))
                ::Sleep(MoveMs);
            return ::DefWindowProcW(Wnd, Msg, WParam, LParam);
        }
    } mover;
    ShowMainForm();
    TWindowOnThread window(L"Robust slow mover", TSlowMover::Proc, &mover);
    const HWND wnd = window.Handle();
    for (const TCommand& command : Commands) {
        const std::string name = command.Name;
        if (name != "bring to front" && name != "pin button" && name != "tray entry")
            continue;
        SCOPED_TRACE(name);
        ListOnly(wnd);
        TrayEntry(wnd);
        mover.Armed = true;
        const auto start = TClock::now();
        command.Run(wnd);
        const long long spent = ElapsedMs(start);
        EXPECT_LT(spent, BoundMs) << "the main window waited for the move";
        // The request was queued, not dropped: the window moves once its thread is done.
        EXPECT_TRUE(PumpUntil([&] { return !mover.Armed; }, 2 * MoveMs));
        PumpMessages(MoveMs + 200);
        if (name != "bring to front") {
            EXPECT_EQ(Pinned(wnd), InTopmostBand(wnd));
        }
        AppForm->miWinProcs->Clear();
    }
}

// A thousand refreshes and a thousand toggles leave the process no larger than a little noise, and every
// list entry made is freed.
TEST_F(Robustness, AThousandRefreshesAndTogglesKeepMemoryFlat) {
    constexpr int Rounds = 1000;
    constexpr size_t Bound = 1 << 20;
    const std::wstring cls = RegisterTestClass(nullptr);
    TTestWindow target(cls, L"Robust toggled");
    // Lines with pictures of their own, so that whatever a line or its submenu entry leaks adds up.
    TUniqueIcon icon = MakeTestIcon(32, RGB(200, 40, 40));
    const std::wstring iconClass = RegisterTestClass(icon.get());
    std::vector<std::unique_ptr<TTestWindow>> others;
    for (int i = 0; i < 4; ++i)
        others.push_back(std::make_unique<TTestWindow>(iconClass, L"Robust line " + std::to_wstring(i)));
    ShowMainForm();
    auto refresh = [] {
        Click(AppForm->btnRefresh);
        PumpMessages(); // the list paints its new lines
    };
    auto toggle = [] {
        PressPinButton();
        PumpMessages();
    };
    // Warm up first, so that heaps and caches that grow once do not count.
    for (int i = 0; i < 20; ++i)
        refresh();
    const int entries = AppForm->lbxProces->ObjectCount();
    ASSERT_GT(AppForm->lbxProces->Count(), 0);
    const size_t beforeRefresh = PrivateBytes();
    const auto refreshStart = TClock::now();
    for (int i = 0; i < Rounds; ++i)
        refresh();
    const long long refreshMs = ElapsedMs(refreshStart);
    const int lines = AppForm->lbxProces->Count();
    const size_t afterRefresh = PrivateBytes();
    EXPECT_EQ(AppForm->lbxProces->ObjectCount(), entries);
    EXPECT_EQ(entries, lines);

    ListOnly(target.Handle());
    for (int i = 0; i < 20; ++i)
        toggle();
    const size_t beforeToggle = PrivateBytes();
    const auto toggleStart = TClock::now();
    for (int i = 0; i < Rounds; ++i)
        toggle();
    const long long toggleMs = ElapsedMs(toggleStart);
    const size_t afterToggle = PrivateBytes();
    EXPECT_FALSE(Pinned(target.Handle()) || InTopmostBand(target.Handle()));
    EXPECT_EQ(AppForm->TopmostList().Count(), 0);

    std::printf("[ robust   ] %d refreshes of %d lines (%lld ms): private bytes %zu -> %zu (%+lld)\n", Rounds,
                lines, refreshMs, beforeRefresh, afterRefresh,
                (long long)afterRefresh - (long long)beforeRefresh);
    std::printf("[ robust   ] %d toggles (%lld ms): private bytes %zu -> %zu (%+lld)\n", Rounds, toggleMs,
                beforeToggle, afterToggle, (long long)afterToggle - (long long)beforeToggle);
    EXPECT_LT((long long)afterRefresh - (long long)beforeRefresh, (long long)Bound);
    EXPECT_LT((long long)afterToggle - (long long)beforeToggle, (long long)Bound);
}
} // namespace
