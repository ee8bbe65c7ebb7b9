// The window list's line geometry, checked against the header the drawing code uses.
#include "ListGeometry.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>

TEST(ListGeometry, IconCellEndsFiveAfterTheLineHeight) {
    struct Case {
        int top, bottom, right;
    } cases[] = {
        {0, 13, 18},
        {0, 32, 37},
        {64, 96, 37}, // the line's own top does not move the cell
        {480, 528, 53},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IconCellRight(c.top, c.bottom), c.right) << c.top << ".." << c.bottom;
}

TEST(ListGeometry, TextTopIsTruncatedTowardZero) {
    struct Case {
        int top, bottom, textHeight, y;
    } cases[] = {
        {0, 32, 13, 9},     // 9.5: the half pixel is dropped
        {32, 64, 13, 41},   // 41.5
        {0, 32, 12, 10},    // even difference
        {0, 13, 13, 0},     // text as tall as the line
        {0, 13, 16, -1},    // -1.5 moves up toward zero, not to -2
        {0, 13, 20, -3},    // -3.5
        {-10, 3, 16, -11},  // a negative sum truncates upward: -11.5 -> -11
        {100, 113, 16, 98}, // 98.5
        {0, 48, 13, 17},    // 17.5
    };
    for (const Case& c : cases)
        EXPECT_EQ(CenteredTextTop(c.top, c.bottom, c.textHeight), c.y)
            << c.top << ".." << c.bottom << " text " << c.textHeight;
}

TEST(ListGeometry, LineHeightOnlyGrowsAndOnlyForTallerIcons) {
    struct Case {
        int itemHeight, iconHeight, result;
    } cases[] = {
        {13, 32, 32}, {32, 32, 32}, // equal is not taller
        {32, 16, 32}, {32, 48, 48}, {48, 32, 48},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RaisedItemHeight(c.itemHeight, c.iconHeight), c.result)
            << c.itemHeight << " " << c.iconHeight;
}

// The pin picture sits Margin from the line's right end, centred in the line's height; the text stops Margin
// before it; its four parts stay inside its box and reach its top, bottom, left and right edges, at any
// scale.
TEST(ListGeometry, PinMarkSitsAtTheRightEndAndTheTextStopsBeforeIt) {
    struct Case {
        int right, top, bottom, width, height, margin;
        TLineRect box;
        int textRight;
    } cases[] = {
        {340, 0, 32, 8, 12, 4, {328, 10, 336, 22}, 324},  // 96 dpi
        {340, 64, 96, 8, 12, 4, {328, 74, 336, 86}, 324}, // a later line
        {510, 0, 48, 12, 18, 6, {492, 15, 504, 33}, 486}, // 144 dpi
        {340, 0, 13, 8, 12, 4, {328, 0, 336, 12}, 324},   // the first, 13-pixel line
        {680, 0, 64, 16, 24, 8, {656, 20, 672, 44}, 648}, // 192 dpi
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.right << " " << c.top << ".." << c.bottom << " " << c.width);
        const TPinPicture mark = PinPictureOf(c.right, c.top, c.bottom, c.width, c.height, c.margin);
        EXPECT_EQ(mark.Box, c.box);
        EXPECT_EQ(mark.TextRight, c.textRight);
        TLineRect reach{c.right, c.bottom, 0, 0};
        for (const TLineRect& part : mark.Parts) {
            EXPECT_LT(part.Left, part.Right);
            EXPECT_LT(part.Top, part.Bottom);
            EXPECT_GE(part.Left, mark.Box.Left);
            EXPECT_LE(part.Right, mark.Box.Right);
            EXPECT_GE(part.Top, mark.Box.Top);
            EXPECT_LE(part.Bottom, mark.Box.Bottom);
            reach = {std::min(reach.Left, part.Left), std::min(reach.Top, part.Top),
                     std::max(reach.Right, part.Right), std::max(reach.Bottom, part.Bottom)};
        }
        EXPECT_EQ(reach, mark.Box) << "the pin fills its box's extent";
        // The needle hangs in the middle, to a pixel.
        EXPECT_LE(std::abs((mark.Parts[3].Left - mark.Box.Left) - (mark.Box.Right - mark.Parts[3].Right)), 1);
    }
}
