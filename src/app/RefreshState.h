// What one refresh of the window list keeps while it runs: the windows its enumeration found, what it may
// still spend waiting for icons, and the submenu pictures it has drawn. The form makes one when a refresh
// starts and drops it when the refresh ends, so nothing of a refresh outlives it or is seen by another.
#pragma once
#include <windows.h>
#include <cstdint>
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
// picture instead of drawing it again. The memo names that picture by the submenu item's position and tag,
// not by a pointer: the submenu may change while the refresh waits, so the item is looked up again and
// checked.
class TPictureMemo {
  public:
    struct TEntry {
        HICON Icon;
        int Index;
        intptr_t Tag;
    };
    const TEntry* Find(HICON Icon) const;
    void Remember(const TEntry& Entry);

  private:
    // A few icons cover the windows of a desktop; more would only lengthen the search.
    static constexpr size_t Capacity = 16;
    std::vector<TEntry> FEntries;
    size_t FNext = 0;
};

struct TRefreshState {
    // Every top-level window, in the order the enumeration delivered them.
    std::vector<HWND> Windows;
    TIconWaitBudget IconWait{IconWaitPerRefreshMs};
    TPictureMemo Pictures;
};
