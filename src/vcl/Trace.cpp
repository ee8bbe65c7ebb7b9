// A trace of a failure the program chooses to carry on after.
#include "Trace.h"
#include <cwchar>
#include <iterator>

void DebugTrace(const wchar_t* Line, DWORD Error) noexcept {
    // A fixed buffer: a trace must not be able to fail, nor to throw, where it reports a failure.
    wchar_t text[512];
    if (Error != 0)
        std::swprintf(text, std::size(text), L"%ls (error %lu)\n", Line, static_cast<unsigned long>(Error));
    else
        std::swprintf(text, std::size(text), L"%ls\n", Line);
    ::OutputDebugStringW(text);
}
