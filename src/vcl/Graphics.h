// Icons, bitmaps and the drawing surface.
#pragma once
#include "Classes.h"
#include "Handles.h"
#include <windows.h>

using TColor = COLORREF;

// A 32-bit top-down DIB section: row 0 on top, one uint32_t per pixel at *Bits. Null when it cannot be made.
HBITMAP CreateDib32(int Width, int Height, uint32_t** Bits);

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

// A 32-bit top-down DIB section, owned by this object. It is drawn on through a memory DC that all pictures
// share, one at a time: a picture keeps the DC from SetSize until Dormant, or until another picture takes it.
class TBitmap : public TPersistent {
  public:
    TBitmap() = default;
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;
    const wchar_t* ClassName() const override { return L"TBitmap"; }
    void SetSize(int Width, int Height);
    // From another TBitmap: becomes a copy of its picture in a bitmap of its own, dormant.
    void Assign(TPersistent* Source) override;
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    HBITMAP Handle() const { return FBitmap.get(); }
    TCanvas& Canvas() { return FCanvas; }
    // Makes every pixel of the colour of the bottom-left pixel fully transparent (alpha 0) and every other
    // one opaque, so menus draw the picture without a box around it.
    void MakeBottomLeftTransparent();
    // Gives the memory DC back; the picture stays. Menus must not show a bitmap that is selected into a DC.
    void Dormant();

  private:
    // Drops the old picture and makes a new one of that size, its pixels not yet set and no DC attached.
    void CreateSurface(int Width, int Height);
    TUniqueBitmap FBitmap;
    HGDIOBJ FOldBitmap = nullptr;
    uint32_t* FBits = nullptr;
    int FWidth = 0;
    int FHeight = 0;
    TCanvas FCanvas;
};
