// Pins that tell the truth whatever the window does: windows that behave as real programs and as Windows
// itself do (a move carried out later than the answer, a thread busy for seconds, a window that drops the
// band every few seconds or the moment it arrives, one that keeps its band, a refusal of the window manager).
// Each ends as the user asked, or, where the window would not have it, says so: the band, the registry and
// the pin button's caption agree.
#include "AppFixture.h"
#include "DebugOutput.h"
#include "DebugTrace.h"
#include "TargetProcess.h"
#include "TestWindows.h"
#include <commctrl.h>

namespace {
using TClock = std::chrono::steady_clock;

enum class TBehaviour {
    MovesLater,    // answers at once, carries a band request out some time later, as Windows orders it
    Busy,          // an ordinary window whose thread the test makes busy
    DropsAfter,    // leaves the band by itself some time after each arrival
    BouncesAtOnce, // leaves the band the moment it arrives
    KeepsItsBand,  // takes no band request, yet answers
};

// A window on a thread of its own whose procedure plays the behaviour. What it counts is read from the test's
// thread.
class TBehavingWindow {
  public:
    TBehavingWindow(TBehaviour Behaviour, UINT DelayMs)
        : FBehaviour(Behaviour), FDelayMs(DelayMs), FWindow(L"守约 behaving", Proc, this) {}
    HWND Handle() const { return FWindow.Handle(); }
    // Band requests for the topmost band that reached the window.
    int TopmostRequests() const { return FTopmostRequests; }
    // Times the window left the band by itself.
    int Departures() const { return FDepartures; }
    // Keeps the window's thread busy for the time, from the moment this returns.
    void BeBusy(UINT Ms) {
        ::ResetEvent(FBusy.get());
        ::PostMessageW(Handle(), BusyMessage, Ms, 0);
        ::WaitForSingleObject(FBusy.get(), 5000);
    }

  private:
    static constexpr UINT BusyMessage = WM_APP + 40;
    static constexpr UINT LeaveMessage = WM_APP + 41;
    static constexpr UINT_PTR MoveTimer = 1, DropTimer = 2;

    // The window's own moves, made from its thread, pass through unjudged.
    void Move(HWND Wnd, HWND Band) {
        FMovingItself = true;
        ::SetWindowPos(Wnd, Band, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        FMovingItself = false;
    }
    static LRESULT CALLBACK Proc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
        auto* self = reinterpret_cast<TBehavingWindow*>(::GetWindowLongPtrW(Wnd, GWLP_USERDATA));
        if (!self)
            return ::DefWindowProcW(Wnd, Msg, WParam, LParam);
        const bool topmost = InTopmostBand(Wnd);
        switch (Msg) {
        case WM_WINDOWPOSCHANGING: {
            auto* pos = reinterpret_cast<WINDOWPOS*>(LParam);
            const bool bandRequest = !(pos->flags & SWP_NOZORDER) && (pos->hwndInsertAfter == HWND_TOPMOST ||
                                                                      pos->hwndInsertAfter == HWND_NOTOPMOST);
            if (!bandRequest || self->FMovingItself)
                break;
            if (pos->hwndInsertAfter == HWND_TOPMOST)
                ++self->FTopmostRequests;
            if (self->FBehaviour == TBehaviour::KeepsItsBand) {
                pos->flags |= SWP_NOZORDER;
            } else if (self->FBehaviour == TBehaviour::MovesLater) {
                self->FWanted = pos->hwndInsertAfter;
                pos->flags |= SWP_NOZORDER;
                ::SetTimer(Wnd, MoveTimer, self->FDelayMs, nullptr);
            }
            break;
        }
        case WM_WINDOWPOSCHANGED:
            if (topmost && !self->FMovingItself) {
                if (self->FBehaviour == TBehaviour::BouncesAtOnce)
                    ::PostMessageW(Wnd, LeaveMessage, 0, 0);
                else if (self->FBehaviour == TBehaviour::DropsAfter)
                    ::SetTimer(Wnd, DropTimer, self->FDelayMs, nullptr);
            }
            break;
        case WM_TIMER:
            ::KillTimer(Wnd, WParam);
            if (WParam == MoveTimer)
                self->Move(Wnd, self->FWanted);
            else if (WParam == DropTimer)
                ::PostMessageW(Wnd, LeaveMessage, 0, 0);
            return 0;
        case LeaveMessage:
            if (topmost) {
                self->Move(Wnd, HWND_NOTOPMOST);
                ++self->FDepartures;
            }
            return 0;
        case BusyMessage:
            ::SetEvent(self->FBusy.get());
            ::Sleep(DWORD(WParam));
            return 0;
        }
        return ::DefWindowProcW(Wnd, Msg, WParam, LParam);
    }

    struct TCloseEvent {
        void operator()(HANDLE Event) const { ::CloseHandle(Event); }
    };
    const TBehaviour FBehaviour;
    const UINT FDelayMs;
    std::unique_ptr<void, TCloseEvent> FBusy{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    HWND FWanted = nullptr;
    bool FMovingItself = false;
    std::atomic<int> FTopmostRequests{0};
    std::atomic<int> FDepartures{0};
    TWindowOnThread FWindow; // last: its thread sees the members above made
};

class PinTruth : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        ShowMainForm();
    }
    // The window's line, alone in the list and selected, as the user picks a window.
    static void Select(HWND Wnd) {
        AppForm->lbxProces->Clear();
        AddWindowLine(L"守约 behaving", Wnd);
        AppForm->lbxProces->SetItemIndex(0);
    }
    // The band, the registry and the caption say the same, and go on saying it for a while.
    static void ExpectSettled(HWND Wnd, bool Expected, int WithinMs) {
        const auto agree = [Wnd, Expected] {
            return InTopmostBand(Wnd) == Expected && Pinned(Wnd) == Expected &&
                   PinButtonCaption() == (Expected ? Unpin : Pin);
        };
        ASSERT_TRUE(PumpUntil(agree, WithinMs))
            << "band " << InTopmostBand(Wnd) << ", registry " << Pinned(Wnd) << ", caption "
            << (PinButtonCaption() == Unpin ? "unpin" : "pin");
        PumpMessages(int(TPinKeeper::RefuseAfterMs + 2 * TPinKeeper::CheckIntervalMs));
        EXPECT_TRUE(agree()) << "band " << InTopmostBand(Wnd) << ", registry " << Pinned(Wnd);
    }
};

// What the user asks for is what the window ends with, however late it moves or however long its thread is
// busy; the caption offers the opposite of the state from the moment of the press.
TEST_F(PinTruth, PinsAndUnpinsLandAsAskedHoweverLateTheWindowMoves) {
    const struct {
        const char* Name;
        TBehaviour Behaviour;
        UINT DelayMs;
        UINT BusyMs; // before each toggle
    } windows[] = {
        {"moves 400 ms after answering", TBehaviour::MovesLater, 400, 0},
        // Answers at the check's first probe and moves only after it: a refusal judged at the first answer
        // would give it up, and its move would then land unkept.
        {"moves 1.4 s after answering", TBehaviour::MovesLater, 1400, 0},
        {"busy for 3.5 s around each toggle", TBehaviour::Busy, 0, 3500},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.Name);
        TBehavingWindow window(w.Behaviour, w.DelayMs);
        const HWND wnd = window.Handle();
        Select(wnd);
        for (const bool pin : {true, false}) {
            SCOPED_TRACE(pin ? "pin" : "unpin");
            if (w.BusyMs)
                window.BeBusy(w.BusyMs);
            const auto start = TClock::now();
            AppForm->ToggleSelected();
            EXPECT_LT(TClock::now() - start, std::chrono::milliseconds(1000)) << "the toggle waited";
            EXPECT_EQ(Pinned(wnd), pin) << "recorded as asked at once";
            EXPECT_EQ(PinButtonCaption(), pin ? Unpin : Pin);
            ExpectSettled(wnd, pin, int(w.BusyMs + w.DelayMs) + 2000);
        }
    }
}

// A window that will not stay is not fought: one that leaves every few seconds is let go at its fifth
// departure in a row, one that bounces out the moment it arrives gets one request for each time it was seen
// in the band and is given up, one that keeps its band is given up as refusing. Each ends unpinned, with the
// cue of a refused pin where the pin never took.
TEST_F(PinTruth, WindowsThatWillNotStayAreLetGoWithoutAFight) {
    const struct {
        const char* Name;
        TBehaviour Behaviour;
        UINT DelayMs;
        int Departures; // -1: not counted
        int MaxRequests;
        int Refused; // -1: either a refusal or a letting go, as the pin's first moment in the band was seen
        int WithinMs;
    } windows[] = {
        {"drops the band 2.2 s after each arrival", TBehaviour::DropsAfter, 2200, 5, 5, 0, 20000},
        {"bounces out the moment it arrives", TBehaviour::BouncesAtOnce, 0, -1, 2, -1, 6000},
        {"keeps its band", TBehaviour::KeepsItsBand, 0, -1, 1, 1, 6000},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.Name);
        TBehavingWindow window(w.Behaviour, w.DelayMs);
        const HWND wnd = window.Handle();
        Select(wnd);
        TDebugOutput trace;
        AppForm->ToggleSelected();
        ExpectSettled(wnd, false, w.WithinMs);
        if (w.Departures >= 0) {
            EXPECT_EQ(window.Departures(), w.Departures);
        }
        EXPECT_LE(window.TopmostRequests(), w.MaxRequests) << "pushed back while a request was pending";
        const bool refused = AppForm->RefusalHint() && AppForm->RefusalHint()->Shown();
        if (w.Refused >= 0) {
            EXPECT_EQ(refused, w.Refused == 1);
        }
        EXPECT_EQ(trace.Count({refused ? "kept its band" : "let go"}), 1u);
        if (AppForm->RefusalHint())
            const_cast<TBalloonHint*>(AppForm->RefusalHint())->Hide();
    }
}

// The window manager refuses the band at once (on Windows, an administrator's window for a program that is
// not one): nothing is recorded, the button keeps offering to pin, and the balloon names the likely reason.
TEST_F(PinTruth, APinRefusedAtOnceIsSaidWithItsReason) {
    TBehavingWindow window(TBehaviour::Busy, 0);
    const HWND wnd = window.Handle();
    Select(wnd);
    RefusePinsAsForAnAdministratorsWindow();
    TDebugOutput trace;
    AppForm->ToggleSelected();
    EXPECT_FALSE(Pinned(wnd));
    EXPECT_EQ(AppForm->TopmostList().Count(), 0);
    EXPECT_EQ(PinButtonCaption(), Pin);
    ASSERT_TRUE(AppForm->RefusalHint() && AppForm->RefusalHint()->Shown());
    EXPECT_NE(RefusalText().find(L"管理员"), std::wstring::npos);
    // A refusal that comes back (a held key, a user who insists) is traced once within a few seconds.
    for (int i = 0; i < 4; ++i)
        AppForm->ToggleSelected();
    EXPECT_EQ(trace.Count({"refused"}), 1u);
    // Hidden from the tray, the program says it with the sound alone.
    AppForm->Hide();
    const_cast<TBalloonHint*>(AppForm->RefusalHint())->Hide();
    AppForm->ToggleTopmost(HandleFromWnd(wnd));
    EXPECT_FALSE(AppForm->RefusalHint()->Shown());
}

// A window whose program has higher rights shows the shield, and Windows would refuse its pin: the pin is
// refused at once, unasked, with the cue that names the reason. Wine has no such rights, so the query is
// the test's.
TEST_F(PinTruth, AShieldedWindowsPinIsRefusedAtOnceWithoutAsking) {
    TBehavingWindow window(TBehaviour::Busy, 0);
    const HWND wnd = window.Handle();
    // Before the line is painted, which asks once for good.
    ChangeListCalls([wnd](TWindowList::TWindowCalls& Calls) {
        Calls.IsElevated = [wnd](TWindowHandle Window) { return WndFromHandle(Window) == wnd; };
    });
    Select(wnd);
    int requests = 0;
    ChangeKeeperCalls([&requests](TPinKeeper::TWindowCalls& Calls) {
        Calls.RequestBand = [&requests](TWindowHandle Window, bool Topmost, bool Activate) {
            ++requests;
            return OtherWindows::RequestBand(Window, Topmost, Activate);
        };
    });
    AppForm->ToggleSelected();
    EXPECT_EQ(requests, 0) << "the window manager was asked";
    EXPECT_FALSE(Pinned(wnd));
    EXPECT_FALSE(InTopmostBand(wnd));
    EXPECT_EQ(PinButtonCaption(), Pin);
    ASSERT_TRUE(AppForm->RefusalHint() && AppForm->RefusalHint()->Shown());
}

// Windows keeps owned windows in their owner's band and demotes an owner with an owned window; Wine does
// neither, so the owner tree is shown to the keeper. Unpinning any pinned window of a tree unpins every one,
// and the band change that causes is never taken for a departure.
TEST_F(PinTruth, AnOwnerTreeHasOnePinState) {
    TTargetProcess targets({L"树 根", L"树 枝", L"树 外"});
    const HWND root = targets.Window(0), owned = targets.Window(1), other = targets.Window(2);
    ChangeKeeperCalls([root, owned](TPinKeeper::TWindowCalls& Calls) {
        Calls.RootOwnerOf = [root, owned](TWindowHandle Window) {
            return Window == HandleFromWnd(owned) ? HandleFromWnd(root) : OtherWindows::RootOwner(Window);
        };
    });
    for (HWND unpinned : {owned, root}) {
        SCOPED_TRACE(unpinned == owned ? "the owned window unpinned" : "the owner unpinned");
        for (HWND wnd : {root, owned, other})
            if (!Pinned(wnd))
                AppForm->ToggleTopmost(HandleFromWnd(wnd));
        ASSERT_EQ(AppForm->TopmostList().Count(), 3);
        EXPECT_FALSE(AppForm->ToggleTopmost(HandleFromWnd(unpinned)));
        EXPECT_FALSE(Pinned(root));
        EXPECT_FALSE(Pinned(owned));
        EXPECT_TRUE(Pinned(other));
        PumpMessages(int(TPinKeeper::CheckIntervalMs) * 2);
        EXPECT_FALSE(InTopmostBand(root)) << "not put back";
        EXPECT_FALSE(InTopmostBand(owned)) << "not put back";
        EXPECT_TRUE(InTopmostBand(other));
    }
}
// A debug monitor that has stopped reading holds every debug-output line for ten seconds: the trace drops the
// line instead of holding the program.
TEST(DebugTraceTest, AMonitorThatDoesNotReadHoldsNothing) {
    HANDLE ready = ::CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_BUFFER_READY");
    HANDLE data = ::CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_DATA_READY");
    HANDLE buffer =
        ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, L"DBWIN_BUFFER");
    ASSERT_TRUE(ready && data && buffer);
    const auto start = TClock::now();
    DebugTrace(L"a line nobody reads", 0);
    EXPECT_LT(TClock::now() - start, std::chrono::milliseconds(500));
    for (HANDLE h : {buffer, data, ready})
        ::CloseHandle(h);
}
} // namespace
