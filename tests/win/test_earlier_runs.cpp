// What an earlier run left on other programs' windows, read back by the next one: the pins of a copy that no
// longer runs are taken up, its see-through windows get their own look back, and every mark is believed only
// as far as the window bears it out. A copy that runs is told by its window, never by its process id alone.
#include "AppFixture.h"
#include "Processes.h"
#include "Launch.h"
#include "TargetProcess.h"

namespace {
using Marks::TBandOrigin;
using Marks::TLook;

// This process's id with another start time: a copy that ran under the same id and has ended.
uint64_t EndedCopy() {
    return Processes::ThisProgramCopy() ^ (uint64_t(1) << 20);
}

uint64_t Property(HWND Wnd, const wchar_t* Name) {
    return reinterpret_cast<uint64_t>(::GetPropW(Wnd, Name));
}
void SetProperty(HWND Wnd, const wchar_t* Name, uint64_t Value) {
    ::SetPropW(Wnd, Name, reinterpret_cast<HANDLE>(Value));
}

void MoveToBand(HWND Wnd, bool Topmost) {
    ::SetWindowPos(Wnd, Topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// A window's look as any program reads it, and set as its own program sets it.
TLook LookOf(HWND Wnd) {
    TLook look;
    look.Layered = (::GetWindowLongW(Wnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
    COLORREF key = 0;
    DWORD flags = 0;
    if (look.Layered && ::GetLayeredWindowAttributes(Wnd, &key, &look.Alpha, &flags)) {
        look.Key = key;
        look.Flags = flags;
    }
    return look;
}
void SetLook(HWND Wnd, const TLook& Look) {
    const LONG style = ::GetWindowLongW(Wnd, GWL_EXSTYLE);
    ::SetWindowLongW(Wnd, GWL_EXSTYLE, Look.Layered ? style | WS_EX_LAYERED : style & ~WS_EX_LAYERED);
    if (Look.Layered)
        ::SetLayeredWindowAttributes(Wnd, Look.Key, Look.Alpha, Look.Flags);
}
} // namespace
namespace Marks {
std::ostream& operator<<(std::ostream& Out, const TLook& Look) {
    return Out << "{layered " << Look.Layered << ", key " << std::hex << Look.Key << std::dec << ", alpha "
               << int(Look.Alpha) << ", flags " << Look.Flags << "}";
}
} // namespace Marks

namespace {
// The record an ended copy leaves on a window it made see-through.
void RecordSeeThrough(HWND Wnd, uint64_t OwnLook, uint64_t Copy = EndedCopy()) {
    SetProperty(Wnd, TSeeThrough::OwnStateProperty, OwnLook);
    SetProperty(Wnd, TSeeThrough::CopyProperty, Copy);
}
bool CarriesSeeThroughRecord(HWND Wnd) {
    return Property(Wnd, TSeeThrough::OwnStateProperty) || Property(Wnd, TSeeThrough::CopyProperty);
}
bool Settled() {
    return PumpUntil([] { return !AppForm->SeeThrough().Busy(); }, 5000);
}

constexpr uint32_t Alpha = Marks::AlphaFlag, Key = Marks::ColourKeyFlag;

class EarlierRuns : public AppFixture {
  protected:
    // The window in the band with an ended copy's pin mark, and the program started afresh: its look at
    // earlier runs has not run yet.
    void RestartAfterAnEndedCopyPinned(HWND Wnd) {
        MoveToBand(Wnd, true);
        SetProperty(Wnd, OtherWindows::PinMarkProperty,
                    Marks::EncodePinMark(TBandOrigin::ByPin, EndedCopy()));
        AppFixture::TearDown();
        AppFixture::SetUp();
    }
    // The program starts again: what its start reads back is what the windows carry now.
    void Restart() {
        AppFixture::TearDown();
        AppFixture::SetUp();
        // The start looks at what an earlier run left once its loop is idle.
        PumpMessages(100);
    }
};

// A copy that ended left its pins: those still in the band are taken up, each keeping what its mark says of
// its band (an unpin gives back only the band the program gave); a mark on a window out of the band, or one
// no copy writes, goes; a running copy's pins are its own.
TEST_F(EarlierRuns, TheEndedCopysPinsStillInTheBandAreTakenUpAndNoOtherMark) {
    TTargetProcess targets(
        {L"早 given", L"topmost:早 own", L"早 out", L"早 junk", L"早 legacy", L"早 running"});
    const struct {
        const char* Name;
        uint64_t Mark;
        bool InBand;
        bool TakenUp;
        uint64_t MarkAfter; // 1: made this copy's; otherwise the value left
        bool InBandAfterUnpinAll;
    } rows[] = {
        {"put in the band", Marks::EncodePinMark(TBandOrigin::ByPin, EndedCopy()), true, true, 1, false},
        {"on top of its own", Marks::EncodePinMark(TBandOrigin::OwnChoice, EndedCopy()), true, true, 1, true},
        {"out of the band", Marks::EncodePinMark(TBandOrigin::ByPin, EndedCopy()), false, false, 0, false},
        {"no mark the program writes", 0x12345603, true, false, 0, true},
        {"the version before named no copy", uint64_t(TBandOrigin::ByPin), true, true, 1, false},
        {"this copy, running", Marks::EncodePinMark(TBandOrigin::ByPin, Processes::ThisProgramCopy()), true,
         false, Marks::EncodePinMark(TBandOrigin::ByPin, Processes::ThisProgramCopy()), true},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        HWND wnd = targets.Window(i);
        if (!InTopmostBand(wnd) && rows[i].InBand)
            MoveToBand(wnd, true);
        SetProperty(wnd, OtherWindows::PinMarkProperty, rows[i].Mark);
    }
    Restart();
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].Name);
        HWND wnd = targets.Window(i);
        EXPECT_EQ(Pinned(wnd), rows[i].TakenUp);
        EXPECT_EQ(InTopmostBand(wnd), rows[i].InBand) << "the start moves nothing";
        const uint64_t mark = Property(wnd, OtherWindows::PinMarkProperty);
        if (rows[i].MarkAfter == 1) {
            EXPECT_TRUE(Marks::MadeBy(Marks::DecodePinMark(mark), Processes::ThisProgramCopy()));
            EXPECT_EQ(Marks::DecodePinMark(mark).Origin, Marks::DecodePinMark(rows[i].Mark).Origin);
        } else {
            EXPECT_EQ(mark, rows[i].MarkAfter);
        }
    }
    EXPECT_TRUE(AppForm->Pins().Keeping());
    // Taken up, a window is pinned as any other: its line offers to unpin it.
    AddWindowLine(L"早 given", targets.Window(0));
    ClickLine(0);
    EXPECT_EQ(PinButtonCaption(), Unpin);

    AppForm->UnpinAll();
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].Name);
        EXPECT_TRUE(
            PumpUntil([&] { return InTopmostBand(targets.Window(i)) == rows[i].InBandAfterUnpinAll; }));
        EXPECT_FALSE(Pinned(targets.Window(i)));
    }
    // The running copy's window is its own to let go of.
    ::RemovePropW(targets.Window(5), OtherWindows::PinMarkProperty);
}

// A line selected before the start's look at earlier runs offers to unpin the window an ended copy pinned:
// the selection's own look takes it up, and the start's look leaves it so.
TEST_F(EarlierRuns, ALineSelectedBeforeTheTakeUpOffersToUnpin) {
    TTargetProcess targets({L"早 selected"});
    HWND wnd = targets.Window(0);
    RestartAfterAnEndedCopyPinned(wnd);
    ClickLine(AddWindowLine(L"早 selected", wnd));
    EXPECT_TRUE(Pinned(wnd));
    EXPECT_EQ(PinButtonCaption(), Unpin);
    PumpMessages(100);
    EXPECT_TRUE(Pinned(wnd));
    EXPECT_EQ(PinButtonCaption(), Unpin);
    AppForm->UnpinAll();
    EXPECT_TRUE(PumpUntil([&] { return !InTopmostBand(wnd); }));
}

// The start's look redraws a line it took up, drawn before without its pin mark.
TEST_F(EarlierRuns, ALineDrawnBeforeTheTakeUpIsDrawnAgain) {
    TTargetProcess targets({L"早 drawn"});
    HWND wnd = targets.Window(0);
    RestartAfterAnEndedCopyPinned(wnd);
    // Shown before the look, without the window in the refresh's lines: their own look would take it up.
    ChangeListCalls([wnd](TWindowList::TWindowCalls& Calls) {
        Calls.IsCloaked = [wnd](TWindowHandle Window) { return Window == HandleFromWnd(wnd); };
    });
    AppForm->Show();
    const int line = AddWindowLine(L"早 drawn", wnd);
    int draws = 0;
    const auto draw = AppForm->lbxProces->OnDrawItem;
    AppForm->lbxProces->OnDrawItem = [&draws, line, draw](TWinControl* Control, int Index, RECT Rect,
                                                          TOwnerDrawState State) {
        draws += Index == line;
        draw(Control, Index, Rect, State);
    };
    ::UpdateWindow(List().Handle());
    ASSERT_FALSE(Pinned(wnd)) << "the look has run already";
    const int drawnBefore = draws;
    ASSERT_TRUE(PumpUntil([&] { return Pinned(wnd); }));
    EXPECT_TRUE(PumpUntil([&] { return draws > drawnBefore; }, 500));
    AppForm->lbxProces->OnDrawItem = draw;
    AppForm->UnpinAll();
    EXPECT_TRUE(PumpUntil([&] { return !InTopmostBand(wnd); }));
}

// A see-through record is believed only while the window shows a look the program set over the look it
// records, and only then is that look given back: exactly, its colour key and its own alpha included. Any
// other record goes and the window is left as it is.
TEST_F(EarlierRuns, AnEndedCopysSeeThroughRecordIsGivenBackOnlyWhereTheWindowBearsItOut) {
    const TLook own200{true, 0, 200, Alpha}, keyed{true, 0x00FF00, 255, Key | Alpha};
    const struct {
        const char* Name;
        TLook Shown;
        uint64_t Record;
        TLook After;
    } rows[] = {
        {"an alpha of 0 in the name of a copy that never ran", own200,
         Marks::EncodeOwnLook({true, 0, 0, Alpha}), own200},
        {"layered at its own alpha 200, left at 50 %", Marks::SeeThroughLook(own200, 50),
         Marks::EncodeOwnLook(own200), own200},
        {"not layered of its own, left at 70 %", Marks::SeeThroughLook({}, 70), Marks::EncodeOwnLook({}), {}},
        {"its program changed its alpha since",
         {true, 0, 77, Alpha},
         Marks::EncodeOwnLook({}),
         {true, 0, 77, Alpha}},
        {"its colour key kept at 50 %", Marks::SeeThroughLook(keyed, 50), Marks::EncodeOwnLook(keyed), keyed},
        {"a value no copy writes", Marks::SeeThroughLook({}, 50), 0x1234, Marks::SeeThroughLook({}, 50)},
    };
    std::vector<std::wstring> titles;
    for (size_t i = 0; i < std::size(rows); ++i)
        titles.push_back(L"透 earlier " + std::to_wstring(i));
    TTargetProcess targets(titles);
    for (size_t i = 0; i < std::size(rows); ++i) {
        SetLook(targets.Window(i), rows[i].Shown);
        RecordSeeThrough(targets.Window(i), rows[i].Record);
    }
    Restart();
    ASSERT_TRUE(Settled());
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].Name);
        EXPECT_EQ(LookOf(targets.Window(i)), rows[i].After);
        EXPECT_FALSE(CarriesSeeThroughRecord(targets.Window(i)));
    }
}

// A window an ended copy left see-through after this one started is reached by every way back to its look:
// its pin's end, and 100 %.
TEST_F(EarlierRuns, UnpinningOrFullOpacityGivesBackAnEndedCopysSeeThrough) {
    TTargetProcess targets({L"透 unpinned", L"透 full"});
    const struct {
        const char* Route;
        std::function<void(TWindowHandle)> Run;
    } routes[] = {
        {"unpinned", [](TWindowHandle Window) { AppForm->ToggleTopmost(Window); }},
        {"set to 100 %", [](TWindowHandle Window) { AppForm->SeeThrough().Set(Window, 100); }},
    };
    for (size_t i = 0; i < std::size(routes); ++i) {
        SCOPED_TRACE(routes[i].Route);
        const HWND wnd = targets.Window(i);
        const TWindowHandle window = HandleFromWnd(wnd);
        ASSERT_TRUE(AppForm->ToggleTopmost(window));
        SetLook(wnd, Marks::SeeThroughLook({}, 60));
        RecordSeeThrough(wnd, Marks::EncodeOwnLook({}));
        EXPECT_EQ(AppForm->SeeThrough().Level(window), 100) << "not this run's";
        routes[i].Run(window);
        ASSERT_TRUE(Settled());
        EXPECT_EQ(LookOf(wnd), TLook{});
        EXPECT_FALSE(CarriesSeeThroughRecord(wnd));
    }
    // A running copy's record stays with it.
    const HWND wnd = targets.Window(0);
    SetLook(wnd, Marks::SeeThroughLook({}, 60));
    RecordSeeThrough(wnd, Marks::EncodeOwnLook({}), Processes::ThisProgramCopy());
    AppForm->SeeThrough().Restore(HandleFromWnd(wnd));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(LookOf(wnd), Marks::SeeThroughLook({}, 60));
    EXPECT_TRUE(CarriesSeeThroughRecord(wnd));
}

// A copy runs exactly while its window shows it: its process id with another start time, the id of a
// process that has ended, or of a process that is not the program, is no copy that runs.
TEST_F(EarlierRuns, ACopyRunsOnlyWhileItsWindowNamesItsProcessAndStart) {
    TTargetProcess other({L"别的 程序"});
    TProcess ended = TProcess::Start(TARGETWIN_EXE, {});
    ASSERT_TRUE(ended);
    ASSERT_TRUE(ended.Wait(5000)) << "a target program without windows ends at once";
    const auto startMs = [](HANDLE Process) {
        FILETIME created{}, exited{}, kernel{}, user{};
        EXPECT_TRUE(::GetProcessTimes(Process, &created, &exited, &kernel, &user));
        return uint32_t((uint64_t(created.dwHighDateTime) << 32 | created.dwLowDateTime) / 10000);
    };
    HANDLE otherProcess = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, other.Id());
    ASSERT_TRUE(otherProcess);
    const uint64_t otherCopy = Marks::CopyOf(other.Id(), startMs(otherProcess));
    ::CloseHandle(otherProcess);
    const uint64_t self = Processes::ThisProgramCopy();
    const struct {
        const char* Name;
        uint64_t Copy;
        bool Runs;
    } rows[] = {
        {"this copy", self, true},
        {"this copy, as a pin mark names it",
         Marks::DecodePinMark(Marks::EncodePinMark(TBandOrigin::ByPin, self)).Copy, true},
        {"its id, another start time", self ^ (uint64_t(1) << 12), false},
        {"its id, a start time 4 ms off", self ^ 4, false},
        {"an ended process", Marks::CopyOf(ended.Id(), startMs(ended.Handle())), false},
        {"a running process that is not the program", otherCopy, false},
        {"no process", 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(Processes::ProgramCopyRuns(row.Copy), row.Runs);
    }
    // Without its window, this copy is no longer known to run.
    AppFixture::TearDown();
    EXPECT_FALSE(Processes::ProgramCopyRuns(self));
    AppFixture::SetUp();
    // A top-level window of the beacon's class and property is anyone's to make: only a message-only window,
    // which no other program's window list reaches, names a copy.
    const uint64_t decoy = self ^ (uint64_t(1) << 22);
    WNDCLASSW wc{};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = Processes::CopyWindowClass;
    ::RegisterClassW(&wc);
    const HWND topLevel = ::CreateWindowExW(0, Processes::CopyWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                            nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(topLevel);
    SetProperty(topLevel, Processes::RunningCopyProperty, decoy);
    EXPECT_FALSE(Processes::ProgramCopyRuns(decoy)) << "a top-level window was taken for a copy's";
    ::DestroyWindow(topLevel);
}
} // namespace
