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

// A rectangle in the list's client pixels, right and bottom exclusive.
struct TLineRect {
    int Left, Top, Right, Bottom;
    bool operator==(const TLineRect&) const = default;
};

// The pin picture of a pinned line: a push-pin Width x Height, centred in the line's height, Margin from the
// line's right end. The text stops Margin before it, so the two never touch; the icon and the text's start
// stay where they are.
struct TPinPicture {
    TLineRect Box;
    int TextRight;
    // The pin as four filled parts, top to bottom: the cap, the body, the collar and the needle.
    TLineRect Parts[4];
};

constexpr TPinPicture PinPictureOf(int LineRight, int Top, int Bottom, int Width, int Height, int Margin) {
    const int left = LineRight - Margin - Width;
    const int top = Top + (Bottom - Top - Height) / 2;
    const int needle = Width / 8 > 1 ? Width / 8 : 1;
    const int collar = Height / 8 > 1 ? Height / 8 : 1;
    const int waist = top + Height / 2;
    TPinPicture mark{{left, top, left + Width, top + Height}, left - Margin, {}};
    mark.Parts[0] = {left + Width / 8, top, left + Width - Width / 8, top + Height / 6};
    mark.Parts[1] = {left + Width / 4, top, left + Width - Width / 4, waist};
    mark.Parts[2] = {left, waist, left + Width, waist + collar};
    mark.Parts[3] = {left + (Width - needle) / 2, waist + collar, left + (Width - needle) / 2 + needle,
                     top + Height};
    return mark;
}

// The shield of a line whose window has higher rights, in the pin picture's place: a square Size across,
// centred in the line's height, Margin from its right end; the text stops Margin before it.
struct TEndCell {
    TLineRect Box;
    int TextRight;
};

constexpr TEndCell ShieldCellOf(int LineRight, int Top, int Bottom, int Size, int Margin) {
    const int left = LineRight - Margin - Size;
    const int top = Top + (Bottom - Top - Size) / 2;
    return {{left, top, left + Size, top + Size}, left - Margin};
}
