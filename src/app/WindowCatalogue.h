// The window catalogue: which top-level windows a refresh lists and what it reads of each, its title and its
// icon. Every call here that asks a window may let messages that other threads send run handlers of ours.
#pragma once
#include "OtherWindows.h"
#include <windows.h>
#include <cstdint>
#include <string>
#include <vector>

// A window may keep a refresh waiting for its icon IconWaitPerWindowMs, all windows of one refresh together
// IconWaitPerRefreshMs.
constexpr unsigned IconWaitPerWindowMs = 50;
constexpr unsigned IconWaitPerRefreshMs = 250;

// What one refresh may still spend waiting for icons.
class TIconWaitBudget {
  public:
    explicit TIconWaitBudget(unsigned Milliseconds) : FRemainingUs(int64_t(Milliseconds) * 1000) {}
    // Whole milliseconds the next request may wait; 0 once the refresh has used up its time.
    unsigned Allowance() const;
    void Spend(int64_t Microseconds) { FRemainingUs -= Microseconds; }

  private:
    int64_t FRemainingUs;
};

// Every top-level window, in z-order, the topmost first. The enumeration reads nothing of the windows, so it
// is one quick pass whatever their number; they are sorted out afterwards, where sent messages are let in.
std::vector<TWindowHandle> TopLevelWindows();

// A window the list shows: shown, without a parent (an owned pop-up, a dialog say, has its owner as parent;
// owned overlapped windows report none), and no part of the shell, which is never a target. No read waits
// on the window; the shell's windows, found ahead, ask nothing at all.
bool IsListable(TWindowHandle Window, const OtherWindows::TShellWindows& Shell);
// The window's title; empty for an untitled one. Waits for a window of this process on another thread, which
// answers WM_GETTEXT itself.
std::wstring WindowTitle(TWindowHandle Window);
// The window's large icon (the class's first, then the window's own), or 0; 0 also when the window does not
// answer within its allowance, which the budget (of a refresh) can shorten.
HICON GetWindowIcon(TWindowHandle Window, TIconWaitBudget* Budget = nullptr);
