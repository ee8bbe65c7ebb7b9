// The window catalogue: which top-level windows a refresh lists and what it reads of each, its title and its
// icon. Every call here that asks a window may let messages that other threads send run handlers of ours.
#pragma once
#include "Graphics.h"
#include "RefreshState.h"
#include <windows.h>
#include <exception>
#include <memory>
#include <string>
#include <vector>

// The enumeration's callback: collects every top-level window into the TWindowCollection that Context
// points to. It reads nothing of the windows, so that the enumeration is one quick pass whatever their
// number; the windows are sorted out afterwards, where sent messages are let in.
BOOL CALLBACK EnumWindowsProc(HWND Window, LPARAM Context);

struct TWindowCollection {
    std::vector<HWND> Windows;
    // An exception must not unwind through EnumWindows: the callback parks it here and stops the enumeration.
    std::exception_ptr Failure;
};
// Every top-level window, in z-order, the topmost first.
std::vector<HWND> TopLevelWindows();

// A window the list shows: shown, without a parent (an owned pop-up, a dialog say, has its owner as parent;
// owned overlapped windows report none). Neither read waits on the window.
bool IsListable(HWND Window);
// The window's title; empty for an untitled one. Waits for a window of this process on another thread, which
// answers WM_GETTEXT itself.
std::wstring WindowTitle(HWND Window);
// The window's large icon (the class's first, then the window's own), or 0; 0 also when the window does not
// answer within its allowance, which the budget (of a refresh) can shorten.
HICON GetWindowIcon(HWND Window, TIconWaitBudget* Budget = nullptr);
// A new icon object that draws the handle without owning it; the caller disposes of it.
std::unique_ptr<TIcon> IconFromHandle(HICON Handle);
