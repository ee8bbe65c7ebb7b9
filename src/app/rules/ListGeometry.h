// Where a line of the window list puts its icon and its text, and how tall the list's lines must be: pure
// arithmetic, so the rules can be checked without a window.
#pragma once

// The icon cell's right edge, which is also where the text starts. It is measured from the list's left client
// edge whatever the line's left is, since lines always start there.
constexpr int IconCellRight(int Top, int Bottom) {
    return Bottom - Top + 5;
}

// The text's top for a text of TextHeight centred in the line. The half is taken in floating point and the
// sum truncated toward zero, so a half pixel is dropped and a text taller than the line moves up by less than
// rounding would (a 16-pixel text in a 13-pixel line at 0 lands at -1, not -2).
constexpr int CenteredTextTop(int Top, int Bottom, int TextHeight) {
    return int(Top + (Bottom - Top - TextHeight) / 2.0);
}

// Line heights only grow: an icon taller than the lines raises them, a shorter one leaves them.
constexpr int RaisedItemHeight(int ItemHeight, int IconHeight) {
    return IconHeight > ItemHeight ? IconHeight : ItemHeight;
}

// The height the lines in sight raise the list's lines to, as painting does. The paint draws the lines from
// the top while the client area lasts, and a line that raises the height lays every line out again, so each
// later line starts below the ones before it at the height they have been raised to.
template <class TIconHeightAt>
constexpr int RaisedHeightOfLinesInSight(int ItemHeight, int ClientHeight, int Count,
                                         TIconHeightAt IconHeightAt) {
    for (int i = 0, top = 0; i < Count && top < ClientHeight; ++i, top += ItemHeight)
        ItemHeight = RaisedItemHeight(ItemHeight, IconHeightAt(i));
    return ItemHeight;
}
