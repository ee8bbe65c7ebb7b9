// A trace of the Win32 failures the program chooses to carry on from: one line for a debugger or DebugView,
// nothing written to disk.
#pragma once
#include <windows.h>
#include <vector>

// Writes "Kestrow: <What> (error <Error>)" through OutputDebugStringW; without the error part for error 0.
void DebugTrace(const wchar_t* What, DWORD Error = ::GetLastError()) noexcept;

// A failure that can come again and again, traced the first time only. Whoever meets the failure keeps one,
// for as long as the failure can recur.
class TTraceOnce {
  public:
    void operator()(const wchar_t* What, DWORD Error = ::GetLastError()) noexcept;

  private:
    bool FTraced = false;
};

// One trace line per subject and reason within QuietMs, however often the reason comes back: a held key or a
// window that keeps refusing cannot flood a debugger. The caller's clock tells the time.
class TTraceThrottle {
  public:
    static constexpr ULONGLONG QuietMs = 5000;
    // Writes Format with the subject formatted into it (one %08X) unless it was written lately.
    void operator()(const wchar_t* Format, unsigned Subject, ULONGLONG Now);

  private:
    struct TTraced {
        unsigned Subject;
        const wchar_t* Format;
        ULONGLONG At;
    };
    std::vector<TTraced> FTraced;
};
