// Where a window first shows on a desk of one or more monitors: wholly on one monitor, never across a bezel
// or where no monitor shows anything. Rectangles in virtual-screen coordinates: a monitor left of or above
// the primary one has negative coordinates.
#pragma once
#include <cstdint>
#include <span>

namespace Placement {
struct TRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    constexpr int32_t Width() const { return Right - Left; }
    constexpr int32_t Height() const { return Bottom - Top; }
    constexpr bool Contains(const TRect& Inner) const {
        return Inner.Left >= Left && Inner.Top >= Top && Inner.Right <= Right && Inner.Bottom <= Bottom;
    }
    bool operator==(const TRect&) const = default;
};
struct TPoint {
    int32_t X = 0, Y = 0;
    bool operator==(const TPoint&) const = default;
};
struct TMonitor {
    TRect Bounds;
    TRect WorkArea; // the bounds less the taskbars and docked bars
    bool Primary = false;
};

// The top-left corner at which a window of the outer size Width x Height centres in Area, never above or
// left of Area's top-left corner.
constexpr TPoint CentreIn(const TRect& Area, int32_t Width, int32_t Height) {
    const int32_t x = Area.Left + (Area.Width() - Width) / 2;
    const int32_t y = Area.Top + (Area.Height() - Height) / 2;
    return {x < Area.Left ? Area.Left : x, y < Area.Top ? Area.Top : y};
}

// The desktop's centre (the rectangle spanning every monitor) when the window placed there lies wholly within
// one monitor's work area; otherwise the centre of the primary monitor's work area, where the taskbar is.
// With no monitor known, the desktop's centre.
inline TPoint FirstPlace(int32_t Width, int32_t Height, const TRect& Desktop,
                         std::span<const TMonitor> Monitors) {
    const TPoint centre = CentreIn(Desktop, Width, Height);
    const TRect placed{centre.X, centre.Y, centre.X + Width, centre.Y + Height};
    const TMonitor* primary = nullptr;
    for (const TMonitor& monitor : Monitors) {
        if (monitor.WorkArea.Contains(placed))
            return centre;
        if (monitor.Primary || !primary)
            primary = &monitor;
    }
    return primary ? CentreIn(primary->WorkArea, Width, Height) : centre;
}
// Where a sign Width x Height shows beside a window's title bar: above the window's top-right corner, its
// right edge on the window's, Gap apart; where the work area leaves no room above (a window at the top of its
// monitor, or maximised), just below the title bar (TitleHeight from the window's top, or from the work
// area's where the window's frame lies beyond it), so that the caption's buttons stay in sight. Always within
// the work area.
constexpr TPoint BesideTitleBar(const TRect& Window, const TRect& WorkArea, int32_t Width, int32_t Height,
                                int32_t Gap, int32_t TitleHeight) {
    int32_t x = Window.Right - Width;
    int32_t y = Window.Top - Gap - Height;
    if (y < WorkArea.Top)
        y = (Window.Top > WorkArea.Top ? Window.Top : WorkArea.Top) + TitleHeight + Gap;
    const auto clamp = [](int32_t Value, int32_t Low, int32_t High) {
        return Value > High ? High : Value < Low ? Low : Value;
    };
    x = clamp(x, WorkArea.Left, WorkArea.Right - Width);
    y = clamp(y, WorkArea.Top, WorkArea.Bottom - Height);
    return {x, y};
}
} // namespace Placement
