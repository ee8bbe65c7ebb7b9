// A trace of the Win32 failures the program chooses to carry on from: one line for a debugger or DebugView,
// nothing written to disk.
#pragma once
#include <windows.h>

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
