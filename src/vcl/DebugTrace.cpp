// The trace of failures the program carries on from.
#include "DebugTrace.h"

void DebugTrace(const wchar_t* What, DWORD Error) noexcept {
    // wsprintfW is user32's, which the program imports anyway: no formatting library comes in for a trace.
    wchar_t line[512];
    if (Error)
        ::wsprintfW(line, L"Kestrow: %.400s (error %lu)\n", What, Error);
    else
        ::wsprintfW(line, L"Kestrow: %.400s\n", What);
    ::OutputDebugStringW(line);
}

void TTraceOnce::operator()(const wchar_t* What, DWORD Error) noexcept {
    if (FTraced)
        return;
    FTraced = true;
    DebugTrace(What, Error);
}
