// The pinned-window registry and the topmost toggle, checked against windows of another process whose band is
// read from outside.
#include "AppFixture.h"
#include "Processes.h"
#include "DebugOutput.h"
#include "DynCalls.h"
#include "TargetProcess.h"
#include "TestWindows.h"

namespace {
class PinningTest : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        FTargets =
            std::make_unique<TTargetProcess>(std::vector<std::wstring>{L"钉 甲", L"钉 乙", L"topmost:钉 丙"});
        A = FTargets->Window(0);
        B = FTargets->Window(1);
        C = FTargets->Window(2);
    }
    void TearDown() override {
        FTargets.reset();
        AppFixture::TearDown();
    }
    std::unique_ptr<TTargetProcess> FTargets;
    HWND A = nullptr, B = nullptr, C = nullptr;
};

TEST_F(PinningTest, TogglingTwicePinsThenRestoresBandAndRegistry) {
    ASSERT_FALSE(InTopmostBand(A));
    EXPECT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(A)));
    EXPECT_TRUE(InTopmostBand(A));
    EXPECT_TRUE(AppForm->IsTopmost(HandleFromWnd(A)));
    // Zero-extended: the registry holds the 32-bit handle with an empty upper half.
    EXPECT_EQ(Registry(), std::vector<int64_t>{Entry(A)});

    EXPECT_FALSE(AppForm->ToggleTopmost(HandleFromWnd(A)));
    EXPECT_FALSE(InTopmostBand(A));
    EXPECT_FALSE(AppForm->IsTopmost(HandleFromWnd(A)));
    EXPECT_TRUE(Registry().empty());
}

// The system's answer to "higher rights than ours": no for another program that runs as this one does, and no
// for our own window, so no line of an ordinary desktop shows a shield.
TEST_F(PinningTest, WindowsOfProgramsWithOurRightsAreNotElevated) {
    EXPECT_FALSE(Processes::IsElevatedAboveUs(HandleFromWnd(A)));
    EXPECT_FALSE(Processes::IsElevatedAboveUs(HandleFromWnd(AppForm->Handle())));
}

// The shield only for rights known to be higher than ours: a process or token that cannot be read (another
// user's program refuses the question at any level) is left to the band request. Wine keeps no integrity
// levels, so stand-ins for the three calls that read them answer as Windows would in each case.
TEST_F(PinningTest, OnlyALevelKnownToBeHigherIsElevated) {
    struct TCase {
        const char* Name;
        bool ProcessRefused;
        bool TokenRefused;
        DWORD Theirs; // 0: the label cannot be read
        DWORD Ours;
        bool Elevated;
    };
    static const TCase* current = nullptr;
    static HANDLE ourToken = nullptr;
    const TCase cases[] = {
        {"high over medium", false, false, 0x3000, 0x2000, true},
        {"system over high", false, false, 0x4000, 0x3000, true},
        {"the same level", false, false, 0x2000, 0x2000, false},
        {"medium under high", false, false, 0x2000, 0x3000, false},
        {"process refused", true, false, 0x3000, 0x2000, false},
        {"token refused", false, true, 0x3000, 0x2000, false},
        {"their label unreadable", false, false, 0, 0x2000, false},
        {"our label unreadable", false, false, 0x3000, 0, false},
    };
    using TOpenProcess = HANDLE(WINAPI*)(DWORD, BOOL, DWORD);
    using TOpenToken = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE*);
    using TTokenInformation = BOOL(WINAPI*)(HANDLE, TOKEN_INFORMATION_CLASS, void*, DWORD, DWORD*);
    TOpenProcess openProcess = [](DWORD Access, BOOL Inherit, DWORD ProcessId) -> HANDLE {
        if (current->ProcessRefused) {
            ::SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        return ::OpenProcess(Access, Inherit, ProcessId);
    };
    TOpenToken openToken = [](HANDLE Process, DWORD Access, HANDLE* Token) -> BOOL {
        const bool ours = ::GetProcessId(Process) == ::GetCurrentProcessId();
        if (!ours && current->TokenRefused) {
            ::SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (!::OpenProcessToken(Process, Access, Token))
            return FALSE;
        if (ours)
            ourToken = *Token;
        return TRUE;
    };
    TTokenInformation tokenInformation = [](HANDLE Token, TOKEN_INFORMATION_CLASS Class, void* Information,
                                            DWORD Size, DWORD* ReturnSize) -> BOOL {
        const DWORD level = Token == ourToken ? current->Ours : current->Theirs;
        const DWORD needed = sizeof(TOKEN_MANDATORY_LABEL) + ::GetSidLengthRequired(1);
        if (Class != TokenIntegrityLevel || level == 0 || Size < needed) {
            ::SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        auto* label = static_cast<TOKEN_MANDATORY_LABEL*>(Information);
        PSID sid = label + 1;
        SID_IDENTIFIER_AUTHORITY mandatory = SECURITY_MANDATORY_LABEL_AUTHORITY;
        ::InitializeSid(sid, &mandatory, 1);
        *::GetSidSubAuthority(sid, 0) = level;
        label->Label.Sid = sid;
        label->Label.Attributes = SE_GROUP_INTEGRITY;
        *ReturnSize = needed;
        return TRUE;
    };
    dyn::TStandIn processStandIn(dyn::Functions.OpenProcess, openProcess);
    dyn::TStandIn tokenStandIn(dyn::Functions.OpenProcessToken, openToken);
    dyn::TStandIn informationStandIn(dyn::Functions.GetTokenInformation, tokenInformation);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        current = &c;
        ourToken = nullptr;
        EXPECT_EQ(Processes::IsElevatedAboveUs(HandleFromWnd(A)), c.Elevated);
        EXPECT_FALSE(Processes::IsElevatedAboveUs(HandleFromWnd(AppForm->Handle()))) << "our own window";
    }
    current = nullptr;
}

TEST_F(PinningTest, RegistryKeepsPinningOrderAndUnpinsOnlyTheOneWindow) {
    AppForm->ToggleTopmost(HandleFromWnd(A));
    AppForm->ToggleTopmost(HandleFromWnd(B));
    EXPECT_FALSE(AppForm->ToggleTopmost(HandleFromWnd(A)));
    EXPECT_EQ(Registry(), std::vector<int64_t>{Entry(B)});
    EXPECT_FALSE(InTopmostBand(A));
    EXPECT_TRUE(InTopmostBand(B));

    EXPECT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(A)));
    EXPECT_EQ(Registry(), (std::vector<int64_t>{Entry(B), Entry(A)}));
    // Not the first entry this time: the one unpinned goes, whatever its place.
    EXPECT_FALSE(AppForm->ToggleTopmost(HandleFromWnd(A)));
    EXPECT_EQ(Registry(), std::vector<int64_t>{Entry(B)});
    EXPECT_TRUE(InTopmostBand(B));
}

TEST_F(PinningTest, WindowTopmostForAnotherReasonCountsAsNotPinned) {
    ASSERT_TRUE(InTopmostBand(C));
    EXPECT_FALSE(AppForm->IsTopmost(HandleFromWnd(C)));
    EXPECT_TRUE(AppForm->ToggleTopmost(HandleFromWnd(C)));
    EXPECT_TRUE(InTopmostBand(C));
    EXPECT_FALSE(AppForm->ToggleTopmost(HandleFromWnd(C)));
    EXPECT_FALSE(AppForm->IsTopmost(HandleFromWnd(C)));
    EXPECT_TRUE(InTopmostBand(C)) << "its band is its own program's";
}

TEST_F(PinningTest, WindowTakenOutOfTheBandElsewhereIsUnpinnedAtItsNextToggle) {
    AppForm->ToggleTopmost(HandleFromWnd(A));
    ::SetWindowPos(A, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(AppForm->IsTopmost(HandleFromWnd(A)));
    EXPECT_FALSE(AppForm->ToggleTopmost(HandleFromWnd(A)));
    EXPECT_FALSE(InTopmostBand(A));
    EXPECT_TRUE(Registry().empty());
}

// A window whose band cannot change is not recorded as pinned, so no caption can claim it is.
TEST_F(PinningTest, HandlesThatAreNoWindowAreNeverRecorded) {
    HWND gone = ::CreateWindowExW(0, L"STATIC", L"gone", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_TRUE(gone);
    ::DestroyWindow(gone);
    for (HWND wnd : {gone, HWND(nullptr)}) {
        SCOPED_TRACE(reinterpret_cast<uintptr_t>(wnd));
        EXPECT_FALSE(AppForm->ToggleTopmost(HandleFromWnd(wnd)));
        EXPECT_FALSE(AppForm->IsTopmost(HandleFromWnd(wnd)));
        EXPECT_FALSE(AppForm->ToggleTopmost(HandleFromWnd(wnd)));
    }
    EXPECT_TRUE(Registry().empty());
}

// Keeping the handle of a closed window would make a later window that reuses it read as pinned.
TEST_F(PinningTest, PinnedWindowThatClosedIsDroppedAtItsNextToggle) {
    AppForm->ToggleTopmost(HandleFromWnd(A));
    AppForm->ToggleTopmost(HandleFromWnd(B));
    FTargets.reset();
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(A); }));
    EXPECT_FALSE(AppForm->ToggleTopmost(HandleFromWnd(A)));
    EXPECT_EQ(Registry(), std::vector<int64_t>{Entry(B)});
}

// Windows hands out handles with bit 31 set, Wine never does: such a handle must reach the registry
// zero-extended and come back from it as the sign-extended HWND the window manager gave out.
TEST(WindowHandles, BitThirtyOneSurvivesTheRegistryAndTheWayBack) {
    const HWND wnd = reinterpret_cast<HWND>(uintptr_t(0xFFFFFFFF80001234ull));
    const TWindowHandle handle = HandleFromWnd(wnd);
    EXPECT_EQ(handle, 0x80001234u);
    EXPECT_EQ(HandleToInt64(handle), int64_t{0x80001234});
    EXPECT_EQ(WndFromHandle(handle), wnd);

    TIntList registry;
    registry.Add(HandleToInt64(HandleFromWnd(::GetDesktopWindow())));
    registry.Add(HandleToInt64(handle));
    EXPECT_EQ(registry.IndexOf(HandleToInt64(HandleFromWnd(wnd))), 1);
    EXPECT_EQ(WndFromHandle(TWindowHandle(registry.Get(1))), wnd);
    // The tray item's tag holds the handle the way an intptr_t holds a 32-bit integer, and gives it back.
    EXPECT_EQ(TagFromHandle(handle), intptr_t(int32_t(0x80001234)));
    EXPECT_EQ(WndFromHandle(HandleFromTag(TagFromHandle(handle))), wnd);
}

TEST_F(PinningTest, TraySubmenuItemTogglesTheWindowInItsTag) {
    auto item = std::make_unique<TMenuItem>();
    item->Tag = intptr_t(HandleFromWnd(A));
    item->OnClick = [](TObject* Sender) { AppForm->WinProcItemClick(Sender); };
    item->OnClick(item.get());
    EXPECT_TRUE(InTopmostBand(A));
    EXPECT_TRUE(AppForm->IsTopmost(HandleFromWnd(A)));
    item->OnClick(item.get());
    EXPECT_FALSE(InTopmostBand(A));
    EXPECT_TRUE(Registry().empty());
    EXPECT_EQ(item->Caption, L"");
    EXPECT_EQ(PinButtonCaption(), Pin);

    TObject notAMenuItem;
    EXPECT_THROW(AppForm->WinProcItemClick(&notAMenuItem), EInvalidCast);
}
} // namespace
