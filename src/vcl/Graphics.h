// Icons, bitmaps and the drawing surface.
#pragma once
#include "Classes.h"
#include "Handles.h"
#include <windows.h>

using TColor = COLORREF;

// Draws on a DC it does not own (the DC of WM_DRAWITEM, or a bitmap's memory DC).
class TCanvas {
  public:
    explicit TCanvas(HDC DC = nullptr) : FDC(DC) {}
    HDC Handle() const { return FDC; }
    void SetHandle(HDC DC) { FDC = DC; }

    TColor BrushColor = RGB(255, 255, 255);
    TColor FontColor = RGB(0, 0, 0);

    void FillRect(const RECT& Rect);
    void TextOut(int X, int Y, const String& Text);
    int TextHeight(const String& Text) const;
    int TextWidth(const String& Text) const;
    void DrawFocusRect(const RECT& Rect);

  private:
    HDC FDC;
};

// Draws an icon handle it does not own: a window's icon stays the window's.
class TIcon : public TPersistent {
  public:
    explicit TIcon(HICON Handle = nullptr) : FHandle(Handle) { MeasureSize(); }
    const wchar_t* ClassName() const override { return L"TIcon"; }
    HICON Handle() const { return FHandle; }
    void SetHandle(HICON Handle) {
        FHandle = Handle;
        MeasureSize();
    }
    // The colour image's size; the standard icon size for no handle or an icon without a colour image.
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void Draw(HDC DC, int X, int Y) const;

  private:
    void MeasureSize();
    HICON FHandle;
    int FWidth = 0;
    int FHeight = 0;
};

// A 32-bit top-down DIB section with a memory DC of its own, owned by this object.
class TBitmap : public TPersistent {
  public:
    TBitmap() = default;
    const wchar_t* ClassName() const override { return L"TBitmap"; }
    void SetSize(int Width, int Height);
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    HBITMAP Handle() const { return FBitmap.get(); }
    TCanvas& Canvas() { return FCanvas; }
    // Makes every pixel of the colour of the bottom-left pixel fully transparent (alpha 0) and every other
    // one opaque, so menus draw the picture without a box around it.
    void MakeBottomLeftTransparent();
    // Releases the memory DC; the picture stays. Menus must not show a bitmap that is selected into a DC.
    void Dormant();

  private:
    TUniqueBitmap FBitmap;
    TUniqueDC FDC;
    HGDIOBJ FOldBitmap = nullptr;
    uint32_t* FBits = nullptr;
    int FWidth = 0;
    int FHeight = 0;
    TCanvas FCanvas;
};
