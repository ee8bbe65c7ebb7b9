// The trace of failures the program carries on from.
#include "DebugTrace.h"

namespace {
// OutputDebugString hands its line to a monitor (DebugView) through a shared buffer, and waits up to ten
// seconds for the monitor to say the buffer is free. A monitor that has stopped reading would hold the
// program for that long at every line: such a line is dropped. A monitor that reads frees the buffer
// within a moment of the last line.
bool MonitorHolds() noexcept {
    constexpr DWORD readingMonitorMs = 20;
    if (::IsDebuggerPresent())
        return false; // a debugger takes the line through its own channel
    HANDLE ready = ::OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, L"DBWIN_BUFFER_READY");
    if (!ready)
        return false; // no monitor: nothing waits
    const bool free = ::WaitForSingleObject(ready, readingMonitorMs) == WAIT_OBJECT_0;
    if (free)
        ::SetEvent(ready); // given back for the line's own wait
    ::CloseHandle(ready);
    return !free;
}
} // namespace

void DebugTrace(const wchar_t* What, DWORD Error) noexcept {
    if (MonitorHolds())
        return;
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

void TTraceThrottle::operator()(const wchar_t* Format, unsigned Subject, ULONGLONG Now) {
    std::erase_if(FTraced, [Now](const TTraced& Traced) { return Now - Traced.At >= QuietMs; });
    for (const TTraced& traced : FTraced)
        if (traced.Subject == Subject && traced.Format == Format)
            return;
    FTraced.push_back({Subject, Format, Now});
    // user32's formatter, as the trace's own: the library's would bring the whole wide printf along.
    wchar_t line[160];
    ::wsprintfW(line, Format, Subject);
    DebugTrace(line, 0);
}
