// Where the main window first shows, over the monitor layouts users have: always wholly on one monitor.
#include "Placement.h"
#include <gtest/gtest.h>
#include <vector>

using namespace Placement;

namespace {
// A monitor at the rectangle, its taskbar 40 px high along its bottom unless said otherwise.
TMonitor Monitor(TRect Bounds, bool Primary, TRect WorkArea = {}) {
    // An all-zero rectangle, the default argument, means no work area was given, so a monitor 1080
    // high gets one ending at 1040. Pass the work area outright when the taskbar is on another
    // edge.
    if (WorkArea == TRect{})
        WorkArea = {Bounds.Left, Bounds.Top, Bounds.Right, Bounds.Bottom - 40};
    return {Bounds, WorkArea, Primary};
}
// The smallest rectangle around all the monitors, including spots none of them covers: 1280x1024
// at the origin and its twin at (1280, 1024) give 2560x2048. The list must not be empty, because
// front() has no meaning then.
TRect Spanning(const std::vector<TMonitor>& Monitors) {
    // Starting from a real monitor rather than from zeros keeps the origin out of the result when
    // no monitor reaches it.
    TRect desktop = Monitors.front().Bounds;
    for (const TMonitor& m : Monitors) {
        desktop.Left = std::min(desktop.Left, m.Bounds.Left);
        desktop.Top = std::min(desktop.Top, m.Bounds.Top);
        desktop.Right = std::max(desktop.Right, m.Bounds.Right);
        desktop.Bottom = std::max(desktop.Bottom, m.Bounds.Bottom);
    }
    return desktop;
}
} // namespace

// The expected points come from two sums. Where the desktop's centre fits one monitor it stands:
// (1920 - 400) / 2 = 760 and (1080 - 300) / 2 = 390. With two equal monitors side by side that
// centre would span x 1720 to 2120, across the edge at 1920, so the window is centred in the
// primary's work area instead, and y becomes (1040 - 300) / 2 = 370.
TEST(Placement, TheMainWindowShowsWhollyOnOneMonitor) {
    constexpr int32_t w = 400, h = 300;
    const struct {
        const char* Name;
        std::vector<TMonitor> Monitors;
        TPoint Expected;
    } rows[] = {
        {"one monitor: the desktop's centre", {Monitor({0, 0, 1920, 1080}, true)}, {760, 390}},
        {"two side by side of one size: not across the bezel but on the primary",
         {Monitor({0, 0, 1920, 1080}, true), Monitor({1920, 0, 3840, 1080}, false)},
         {760, 370}},
        {"two side by side of different sizes, the centre wholly on the first",
         {Monitor({0, 0, 2560, 1440}, true), Monitor({2560, 0, 3840, 1024}, false)},
         {1720, 570}},
        {"a monitor left of the primary, at negative coordinates",
         {Monitor({-1920, 0, 0, 1080}, false), Monitor({0, 0, 1920, 1080}, true)},
         {760, 370}},
        {"a monitor above the primary, at negative coordinates",
         {Monitor({0, -1080, 1920, 0}, false), Monitor({0, 0, 1920, 1080}, true)},
         {760, 370}},
        {"stacked below the primary",
         {Monitor({0, 0, 1920, 1080}, true), Monitor({0, 1080, 1920, 2160}, false)},
         {760, 370}},
        {"offset corner to corner: the desktop's centre would lie partly where no monitor shows anything",
         {Monitor({0, 0, 1280, 1024}, true), Monitor({1280, 1024, 2560, 2048}, false)},
         {440, 342}},
        {"the taskbar on the left edge of a lone monitor: the centre is still within the work area",
         {Monitor({0, 0, 1920, 1080}, true, {60, 0, 1920, 1080})},
         {760, 390}},
        {"the taskbar on the right edge of the primary beside another",
         {Monitor({0, 0, 1920, 1080}, true, {0, 0, 1860, 1080}), Monitor({1920, 0, 3840, 1080}, false)},
         {730, 390}},
        {"a window larger than the primary's work area keeps its top-left on it",
         {Monitor({0, 0, 1920, 1080}, true), Monitor({1920, 0, 3840, 1080}, false)},
         {0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // An expected point of (0, 0) also marks the oversized row, which runs at 2000x1200
        // against a work area of 1920x1040. A new row that expects the origin would get that size
        // too.
        const bool huge = row.Expected == TPoint{0, 0};
        const int32_t width = huge ? 2000 : w, height = huge ? 1200 : h;
        const TPoint at = FirstPlace(width, height, Spanning(row.Monitors), row.Monitors);
        EXPECT_EQ(at.X, row.Expected.X);
        EXPECT_EQ(at.Y, row.Expected.Y);
        // A window larger than the work area cannot lie within it, so only its corner is checked.
        if (huge)
            continue;
        const TRect placed{at.X, at.Y, at.X + width, at.Y + height};
        // Tested against work areas, not bounds: a window that overlaps a taskbar fails as well.
        bool onOne = false;
        for (const TMonitor& m : row.Monitors)
            onOne = onOne || m.WorkArea.Contains(placed);
        EXPECT_TRUE(onOne) << "not wholly on one monitor";
    }
    // No monitor known: the desktop's centre, never above or left of its corner.
    EXPECT_EQ(FirstPlace(w, h, {0, 0, 1024, 768}, {}), (TPoint{312, 234}));
    // Centring would give x = (-100 + 1024 - 2000) / 2 = -538, left of the desktop, so the corner
    // at -100 is used; y is held at -50 in the same way.
    EXPECT_EQ(FirstPlace(2000, 2000, {-100, -50, 1024, 768}, {}), (TPoint{-100, -50}));
}

// The sign's right edge lines up with the window's, 1000 - 120 = 880, and it sits a gap above the
// top, 300 - 30 - 4 = 266. With no room above, it goes under the title bar at 0 + 31 + 4 = 35. The
// maximised row expects 35 too, though its frame starts at -8: the title bar is counted from the
// work area's top there.
TEST(Placement, TheSignShowsBesideTheTitleBarAndOnScreen) {
    const TRect work{0, 0, 1920, 1040};
    constexpr int32_t w = 120, h = 30, gap = 4, title = 31;
    const struct {
        const char* Name;
        TRect Window;
        TRect WorkArea;
        TPoint Expected;
    } rows[] = {
        {"above the top-right corner", {400, 300, 1000, 800}, work, {880, 266}},
        {"at the top of the monitor: just below the title bar", {400, 0, 1000, 800}, work, {880, 35}},
        {"maximised, its frame beyond the work area", {-8, -8, 1928, 1048}, work, {1800, 35}},
        {"past the right edge: pulled in", {1500, 300, 2100, 800}, work, {1800, 266}},
        {"narrower than the sign, at the left edge", {-50, 300, 50, 400}, work, {0, 266}},
        {"below the work area: pulled up", {400, 1100, 1000, 1300}, work, {880, 1010}},
        {"on a monitor left of the primary", {-1500, 200, -1000, 600}, {-1920, 0, 0, 1040}, {-1120, 166}},
        {"on a monitor above the primary, at its top",
         {100, -1080, 700, -500},
         {0, -1080, 1920, 0},
         {580, -1045}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const TPoint at = BesideTitleBar(row.Window, row.WorkArea, w, h, gap, title);
        EXPECT_EQ(at.X, row.Expected.X);
        EXPECT_EQ(at.Y, row.Expected.Y);
        // Touching an edge must count as inside: the pulled-in sign ends exactly at 1800 + 120 =
        // 1920, and the pulled-up one at 1010 + 30 = 1040.
        EXPECT_TRUE(row.WorkArea.Contains({at.X, at.Y, at.X + w, at.Y + h}));
    }
}
