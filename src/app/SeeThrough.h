// See-through pins: the transparency given to other programs' windows, and each window's own layered state,
// kept to be given back exactly, by this run or, after any end of it, by the next.
#pragma once
#include "CommonCalls.h"
#include "Handles.h"
#include "PrivateMessages.h"
#include "Processes.h"
#include "OtherWindows.h"
#include "WndProc.h"
#include <vector>

class TSeeThrough : public TWindowTarget {
  public:
    // What the unit and its thread ask of the system about other windows, in one place (CommonCalls.h). The
    // thread calls its own copy, taken when it starts (at the first change, or the first window met with a
    // record), so the calls are given before that; a call neither throws nor allocates. A test gives its own
    // to show what Wine never does, a change the window manager refuses.
    struct TWindowCalls : TCommonCalls {
        std::function<bool(TWindowHandle Window)> IsLayered = OtherWindows::IsLayered;
        std::function<bool(TWindowHandle Window, COLORREF& Key, BYTE& Alpha, DWORD& Flags)>
            LayeredAttributes = OtherWindows::LayeredAttributes;
        std::function<bool(TWindowHandle Window, COLORREF Key, BYTE Alpha, DWORD Flags)>
            SetLayeredAttributes = OtherWindows::SetLayeredAttributes;
        std::function<bool(TWindowHandle Window, bool Layered)> SetLayeredStyle =
            OtherWindows::SetLayeredStyle;
        // Whether the window's thread comes past a message within a moment (OtherWindows::QuickAnswerMs).
        std::function<bool(TWindowHandle Window)> Answers = OtherWindows::OtherThreadAnswers;
        // The records, read and written by the unit's thread alone.
        std::function<uint64_t(TWindowHandle Window, const wchar_t* Property)> Record = OtherWindows::Record;
        std::function<bool(TWindowHandle Window, const wchar_t* Property, uint64_t Value)> SetRecord =
            OtherWindows::SetRecord;
        std::function<void(TWindowHandle Window, const wchar_t* Property)> RemoveRecord =
            OtherWindows::RemoveRecord;
        // The one question the main thread asks of the records: whether a window carries one at all, so that
        // the unit's thread (a thread costs a process a megabyte under Wine) starts only when there is
        // something to look at. What a record says, and every change, is the thread's.
        std::function<uint64_t(TWindowHandle Window, const wchar_t* Property)> PeekRecord =
            OtherWindows::Record;
    };

    // Made and ended where the state it shares with its thread is whole.
    TSeeThrough();
    // Every window still see-through gets its own state back, within GiveBackMs in all.
    ~TSeeThrough() override;
    TSeeThrough(const TSeeThrough&) = delete;
    TSeeThrough& operator=(const TSeeThrough&) = delete;

    const TWindowCalls& WindowCalls() const { return FCalls; }
    // Before the unit's thread starts: it takes the calls with it, and calls given later would never reach
    // it, so they are refused.
    void SetWindowCalls(TWindowCalls Calls);

    // The levels offered, in percent of opacity, from opaque down.
    static constexpr const auto& Levels = Marks::SeeThroughLevels;
    // The longest the program waits, in all, at its end for windows to take their own state back. A window
    // that takes longer keeps the record of its state on itself, for the next start.
    static constexpr DWORD GiveBackMs = 1000;
    // The window properties that carry a see-through window's own state and the copy of the program that
    // changed it.
    static constexpr wchar_t OwnStateProperty[] = L"Kestrow.SeeThrough.Own";
    static constexpr wchar_t CopyProperty[] = L"Kestrow.SeeThrough.By";

    // The window's opacity as the user last chose it here, in percent; 100 for a window left alone.
    int Level(TWindowHandle Window) const;
    // False for a window that draws its own per-pixel transparency (layered, with no attributes to read):
    // it is never touched.
    bool CanChange(TWindowHandle Window) const;
    // Asks for the window's opacity; 100 gives it its own state back. The change is made by the unit's own
    // thread, since a style change waits on the window without a bound, and the latest request for a window
    // wins. False when the window cannot be changed.
    bool Set(TWindowHandle Window, int Percent);
    // Asks for the window's own layered style bit and attributes back, as its record holds them, if it is
    // still the window that was changed and it still shows a look the program set (a window whose program has
    // changed its look since keeps that); a closed window, or a handle now of another window, is only
    // forgotten. A window an ended copy of the program left see-through gets its look back too, where it
    // bears the record out.
    void Restore(TWindowHandle Window);
    void RestoreAll();
    // Gives back every window see-through here, and waits up to TimeoutMs for them to take it, as the
    // session's end needs before the program answers. Messages sent to this thread run meanwhile. The end's
    // allowance is what is left of TimeoutMs after the last such wait.
    void GiveAllBack(DWORD TimeoutMs);
    // Gives back the windows among these that a copy of the program which no longer runs made see-through
    // and that still show it; a record a window does not bear out is removed. Asks nothing of this run's
    // windows or of those of a copy that still runs.
    void GiveBackOrphans(const std::vector<TWindowHandle>& Windows);
    int Count() const { return int(FChosen.size()); }
    // True while requests wait for the unit's thread or it works on one.
    bool Busy() const;

    // Posted by the unit's thread to its window: the window in WParam did not take the transparency of the
    // request numbered in LParam, and the thread has undone what of it the window took.
    static constexpr UINT CM_SEETHROUGHREFUSED = msg::SeeThroughRefused;

    // What the unit's thread is asked to do for a window: make it see-through at a level, give back a window
    // of this run, or give back a window an ended copy of the program left see-through.
    enum class TJobKind : uint8_t { MakeSeeThrough, GiveBack, GiveBackEarlier };
    // What the unit's thread shares with this object; defined in SeeThrough.cpp, where the thread is.
    struct TShared;

  protected:
    LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) override;
    void WindowDestroyed() noexcept override { static_cast<void>(FWindow.release()); }

  private:
    // A window see-through here at a level the user chose. Its own look is not kept here: the record on the
    // window holds it, which only the unit's thread writes and reads.
    struct TChosen {
        TWindowHandle Window = 0;
        OtherWindows::TWindowIdentity Identity;
        int Level = 100;
        // The request for the level: a refusal of an earlier one, which comes back after it, leaves it
        // chosen.
        uint32_t Request = 0;
    };
    TChosen* Find(TWindowHandle Window);
    // Whether the window carries a see-through record of any copy's.
    bool CarriesRecord(TWindowHandle Window) const;
    const TChosen* Find(TWindowHandle Window) const;
    // Starts the unit's thread, with its window for the refusals.
    void Start();
    // Hands the request to the unit's thread, started on the first one.
    // Request numbers the request, for its refusal.
    void Queue(TWindowHandle Window, TJobKind Kind, int Percent = 100, uint32_t Request = 0);
    static DWORD WINAPI Work(void* Owner) noexcept;

    TWindowCalls FCalls;
    std::vector<TChosen> FChosen;
    // The last request for a level, numbered.
    uint32_t FRequests = 0;
    // This copy of the program, as its records name it.
    uint64_t FCopy = Processes::ThisProgramCopy();
    // The state the unit's thread shares, which outlives this object while the thread is held by a window.
    TJointOwner<TShared> FShared;
    TUniqueKernelHandle FThread;
    // The part of GiveBackMs the last wait for the windows spent.
    DWORD FWaitedMs = 0;
    TUniqueWindow FWindow;
};
