// What one refresh of the window list keeps while it runs: the windows its enumeration found, what it may
// still spend waiting for icons, and the submenu pictures it has drawn. The form makes one when a refresh
// starts and drops it when the refresh ends, so nothing of a refresh outlives it or is seen by another.
#pragma once
#include "Graphics.h"
#include <windows.h>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

// A window may keep a refresh waiting for its icon IconWaitPerWindowMs, all windows of one refresh together
// IconWaitPerRefreshMs.
constexpr unsigned IconWaitPerWindowMs = 50;
constexpr unsigned IconWaitPerRefreshMs = 250;

class TIconWaitBudget {
  public:
    explicit TIconWaitBudget(unsigned Milliseconds) : FRemainingUs(int64_t(Milliseconds) * 1000) {}
    // Whole milliseconds the next request may wait; 0 once the refresh has used up its time.
    unsigned Allowance() const;
    void Spend(int64_t Microseconds) { FRemainingUs -= Microseconds; }

  private:
    int64_t FRemainingUs;
};

// Windows that share an icon (a program's several windows, a class icon) get a copy of the first one's
// picture instead of drawing it again. The memo keeps copies of its own: the submenu's items may change while
// the refresh waits, and a picture of theirs is never held across a wait.
class TPictureMemo {
  public:
    const TBitmap* Find(HICON Icon) const;
    void Remember(HICON Icon, const TBitmap& Picture);

  private:
    // A few icons cover the windows of a desktop; more would only lengthen the search.
    static constexpr size_t Capacity = 16;
    struct TEntry {
        HICON Icon;
        std::unique_ptr<TBitmap> Picture;
    };
    std::vector<TEntry> FEntries;
    size_t FNext = 0;
};

struct TRefreshState {
    // Visible top-level windows without an owner, in the order the enumeration delivered them.
    std::vector<HWND> Windows;
    TIconWaitBudget IconWait{IconWaitPerRefreshMs};
    TPictureMemo Pictures;
    // An exception must not unwind through EnumWindows: the callback parks it here and stops the enumeration.
    std::exception_ptr Failure;
};
