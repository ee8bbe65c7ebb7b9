// See-through pins: a pinned window of another process takes an opacity from the list's menu, and gets
// exactly its own layered state back by every route that ends its pin or its transparency; a window that
// paints its own per-pixel transparency is never touched.
#include "AppFixture.h"
#include "TargetProcess.h"

namespace {
// A window's layered state as any program reads it.
struct TLayeredState {
    bool Layered = false;
    bool Read = false; // GetLayeredWindowAttributes succeeded
    BYTE Alpha = 0;
    DWORD Flags = 0;
    bool operator==(const TLayeredState&) const = default;
};
TLayeredState LayeredState(HWND Wnd) {
    TLayeredState state;
    state.Layered = (::GetWindowLongW(Wnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
    COLORREF key = 0;
    state.Read = state.Layered && ::GetLayeredWindowAttributes(Wnd, &key, &state.Alpha, &state.Flags);
    return state;
}
std::ostream& operator<<(std::ostream& Out, const TLayeredState& S) {
    return Out << "{layered " << S.Layered << ", read " << S.Read << ", alpha " << int(S.Alpha) << ", flags "
               << S.Flags << "}";
}
TMenuItem* OpacityItem(int Percent) {
    for (int i = 0; i < AppForm->miOpacityProc->Count(); ++i)
        if (AppForm->miOpacityProc->Items(i)->Tag == Percent)
            return AppForm->miOpacityProc->Items(i);
    return nullptr;
}
} // namespace

class SeeThrough : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        FTargets = std::make_unique<TTargetProcess>(
            std::vector<std::wstring>{L"透 plain", L"layered:透 layered", L"perpixel:透 perpixel"});
        Plain = FTargets->Window(0);
        Layered = FTargets->Window(1);
        PerPixel = FTargets->Window(2);
        for (HWND wnd : {Plain, Layered, PerPixel})
            AddWindowLine(WindowText(wnd), wnd);
    }
    void TearDown() override {
        AppFixture::TearDown();
        FTargets.reset();
    }
    // Chooses the level in the selected line's menu, as a user does.
    static void ChooseOpacity(HWND Wnd, int Percent) {
        SelectLineOf(Wnd);
        OpenListMenu();
        Choose(OpacityItem(Percent));
    }
    std::unique_ptr<TTargetProcess> FTargets;
    HWND Plain = nullptr, Layered = nullptr, PerPixel = nullptr;
};

TEST_F(SeeThrough, MenuOffersTheLevelsForAPinnedWindowOnlyWithTheCurrentOneChecked) {
    std::vector<std::wstring> captions;
    for (int i = 0; i < AppForm->miOpacityProc->Count(); ++i)
        captions.push_back(AppForm->miOpacityProc->Items(i)->Caption);
    EXPECT_EQ(captions, (std::vector<std::wstring>{L"100%", L"90%", L"80%", L"70%", L"60%", L"50%"}));

    SelectLineOf(Plain);
    OpenListMenu();
    EXPECT_FALSE(AppForm->miOpacityProc->Enabled) << "not pinned";
    const TLayeredState own = LayeredState(Plain);
    AppForm->SetSelectedOpacity(50);
    EXPECT_EQ(LayeredState(Plain), own) << "an unpinned window is never made see-through";

    ASSERT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(Plain)));
    OpenListMenu();
    EXPECT_TRUE(AppForm->miOpacityProc->Enabled);
    EXPECT_TRUE(OpacityItem(100)->Checked);
    ChooseOpacity(Plain, 70);
    EXPECT_EQ(LayeredState(Plain), (TLayeredState{true, true, BYTE(::MulDiv(255, 70, 100)), LWA_ALPHA}));
    OpenListMenu();
    for (const int level : TSeeThrough::Levels)
        EXPECT_EQ(OpacityItem(level)->Checked, level == 70) << level;
    EXPECT_TRUE(OpacityItem(70)->RadioItem);

    // A window that paints its own transparency: the submenu is disabled and nothing touches it.
    ASSERT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(PerPixel)));
    const TLayeredState perPixel = LayeredState(PerPixel);
    ASSERT_TRUE(perPixel.Layered && !perPixel.Read);
    SelectLineOf(PerPixel);
    OpenListMenu();
    EXPECT_FALSE(AppForm->miOpacityProc->Enabled);
    AppForm->SetSelectedOpacity(50);
    EXPECT_EQ(LayeredState(PerPixel), perPixel);
}

// Every route that ends a pin or a transparency, for a plain window and one with a transparency of its own:
// each gets exactly its own state back.
TEST_F(SeeThrough, EveryRouteGivesTheWindowsTheirOwnStateBack) {
    const struct {
        const char* Route;
        std::function<void()> Run;
        bool StaysPinned;
    } routes[] = {
        {"100%",
         [this] {
             for (HWND w : {Plain, Layered})
                 ChooseOpacity(w, 100);
         },
         true},
        {"toggle",
         [this] {
             for (HWND w : {Plain, Layered})
                 AppForm->ToggleTopmost(HandleFromWnd(w));
         },
         false},
        {"unpin all", [] { AppForm->UnpinAll(); }, false},
        {"keeping forgets",
         [] {
             AppForm->Pins().IdentityOf = [](TWindowHandle W) {
                 WindowManager::TWindowIdentity identity = WindowManager::WindowIdentity(W);
                 identity.ThreadId += 1;
                 return identity;
             };
             ASSERT_TRUE(PumpUntil([] { return AppForm->TopmostList().Count() == 0; }, 6000));
             AppForm->Pins().IdentityOf = WindowManager::WindowIdentity;
         },
         false},
        {"keeping lets go",
         [this] {
             for (int departures = 0; (Pinned(Plain) || Pinned(Layered)) && departures < 12; ++departures) {
                 for (HWND w : {Plain, Layered})
                     ::SetWindowPos(w, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                 PumpUntil([this] {
                     return (InTopmostBand(Plain) || !Pinned(Plain)) &&
                            (InTopmostBand(Layered) || !Pinned(Layered));
                 });
             }
         },
         false},
        {"exit",
         [this] {
             AppForm->Close();
             FApplication.reset();
             AppForm = nullptr;
         },
         true},
    };
    const TLayeredState plainOwn = LayeredState(Plain), layeredOwn = LayeredState(Layered);
    ASSERT_EQ(plainOwn, TLayeredState{});
    ASSERT_EQ(layeredOwn, (TLayeredState{true, true, 200, LWA_ALPHA}));
    for (const auto& route : routes) {
        SCOPED_TRACE(route.Route);
        for (HWND w : {Plain, Layered}) {
            if (!Pinned(w)) {
                ASSERT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(w)));
            }
            ChooseOpacity(w, 50);
            ASSERT_EQ(LayeredState(w).Alpha, BYTE(::MulDiv(255, 50, 100)));
        }
        route.Run();
        EXPECT_EQ(LayeredState(Plain), plainOwn);
        EXPECT_EQ(LayeredState(Layered), layeredOwn);
        if (AppForm) {
            EXPECT_EQ(AppForm->SeeThrough().Count(), 0);
            EXPECT_EQ(Pinned(Plain), route.StaysPinned);
        }
    }
    EXPECT_TRUE(InTopmostBand(Plain)) << "the program's exit leaves pins pinned";
}

// A see-through window whose thread stops answering (suspended here, resumed by a watchdog): unpinning it
// does not make the main window wait, and its look comes back at once, opaque; a window that does not answer
// is not made see-through.
TEST_F(SeeThrough, AWindowThatDoesNotAnswerHoldsNothingUpAndComesBackOpaque) {
    constexpr int HangMs = 3000;
    ASSERT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(Plain)));
    ChooseOpacity(Plain, 50);
    HANDLE thread = ::OpenThread(THREAD_SUSPEND_RESUME, FALSE, ::GetWindowThreadProcessId(Plain, nullptr));
    ASSERT_TRUE(thread);
    ASSERT_NE(::SuspendThread(thread), DWORD(-1));
    std::thread watchdog([thread] {
        ::Sleep(HangMs);
        ::ResumeThread(thread);
    });
    const auto start = std::chrono::steady_clock::now();
    AppForm->ToggleTopmost(HandleFromWnd(Plain));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    const TLayeredState state = LayeredState(Plain);
    EXPECT_TRUE(!state.Layered || state.Alpha == 255) << state;
    EXPECT_EQ(AppForm->SeeThrough().Count(), 0);
    watchdog.join();
    ::CloseHandle(thread);
}
