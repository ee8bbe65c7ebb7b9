// The window list's line geometry, checked against the header the drawing code uses.
#include "ListGeometry.h"
#include <gtest/gtest.h>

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
