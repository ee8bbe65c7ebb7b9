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
    // As TextOut, with nothing drawn outside Clip.
    void TextOutClipped(int X, int Y, const RECT& Clip, const String& Text);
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

// A picture in a 32-bit top-down DIB section. Copies share one image until one of them changes it, so the
// submenu's items that show the same icon hold one bitmap between them. It is drawn on through a memory DC
// that all pictures share, one at a time: a picture keeps the DC from SetSize until Dormant, or until another
// picture takes it. A picture that holds the DC has its image to itself.
class TBitmap : public TPersistent {
  public:
    TBitmap() = default;
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;
    const wchar_t* ClassName() const override { return L"TBitmap"; }
    void SetSize(int Width, int Height);
    // From another TBitmap: shows the same picture, dormant; the source gives the DC back too.
    void Assign(TPersistent* Source) override;
    int Width() const { return FImage ? FImage->Width : 0; }
    int Height() const { return FImage ? FImage->Height : 0; }
    HBITMAP Handle() const { return FImage ? FImage->Bitmap.get() : nullptr; }
    TCanvas& Canvas() { return FCanvas; }
    // Makes every pixel of the colour of the bottom-left pixel fully transparent (alpha 0) and every other
    // one opaque, so menus draw the picture without a box around it.
    void MakeBottomLeftTransparent();
    // Gives the memory DC back; the picture stays. Menus must not show a bitmap that is selected into a DC.
    void Dormant();

  private:
    // One picture's pixels and the pictures that show them. Pictures live on the user-interface thread
    // only, so a plain count serves.
    struct TImage {
        TUniqueBitmap Bitmap;
        uint32_t* Bits = nullptr;
        int Width = 0;
        int Height = 0;
        int Users = 1;
    };
    // Takes a new image of that size, its pixels not yet set; null bits when the system has no room for it.
    void NewImage(int Width, int Height);
    void ReleaseImage();
    TImage* FImage = nullptr;
    HGDIOBJ FOldBitmap = nullptr;
    TCanvas FCanvas;
};
