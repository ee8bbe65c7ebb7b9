// The trace of failures the program carries on from.
#include "DebugTrace.h"

namespace {
// Set by tests only; the program writes through OutputDebugStringW.
TDebugSink DebugSink = nullptr;
} // namespace

void DebugTrace(const wchar_t* What, DWORD Error) noexcept {
    // wsprintfW is user32's, which the program imports anyway: no formatting library comes in for a trace.
    wchar_t line[512];
    ::wsprintfW(line, L"Kestrow: %.400s (error %lu)\n", What, Error);
    if (DebugSink)
        DebugSink(line);
    else
        ::OutputDebugStringW(line);
}

void TTraceOnce::operator()(const wchar_t* What, DWORD Error) noexcept {
    if (FTraced)
        return;
    FTraced = true;
    DebugTrace(What, Error);
}

TDebugSink SetDebugSink(TDebugSink Sink) noexcept {
    const TDebugSink previous = DebugSink;
    DebugSink = Sink;
    return previous;
}
