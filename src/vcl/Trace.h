// A trace of a failure the program chooses to carry on after: one line for a debugger or DebugView, nothing
// written to disk.
#pragma once
#include <windows.h>

// Sends the line, with " (error N)" when Error is not 0, to OutputDebugStringW.
void DebugTrace(const wchar_t* Line, DWORD Error = 0) noexcept;
