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
    // As TextOut, with nothing drawn outside Clip; a text that runs past the clip's right edge is cut at a
    // character and ends in an ellipsis.
    void TextOutEllipsis(int X, int Y, const RECT& Clip, const String& Text);
    int TextHeight(const String& Text) const;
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

// Draws on a picture through a memory DC of its own, for as long as it lives: the picture is selected into
// the DC at the start and given back at the end, so nothing stays selected between drawings. Menus must not
// show a bitmap that is selected into a DC; keep the canvas no longer than the drawing.
class TBitmapCanvas : public TCanvas {
  public:
    // Neither copied nor moved: TBitmap::Draw hands it out in place.
    TBitmapCanvas(const TBitmapCanvas&) = delete;
    TBitmapCanvas& operator=(const TBitmapCanvas&) = delete;
    ~TBitmapCanvas();

  private:
    friend class TBitmap;
    // A canvas without a DC when the system has none to give, or the picture has no image: drawing does
    // nothing.
    explicit TBitmapCanvas(HBITMAP Bitmap);
    TUniqueDC FDC;
    HGDIOBJ FOldBitmap = nullptr;
};

// A picture in a 32-bit top-down DIB section. Copies share one image until one of them changes it, so the
// submenu's items that show the same icon hold one bitmap between them.
class TBitmap : public TPersistent {
  public:
    TBitmap() = default;
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;
    const wchar_t* ClassName() const override { return L"TBitmap"; }
    bool InheritsFrom(TClassId Id) const override {
        return Id == ClassIdOf<TBitmap>() || TPersistent::InheritsFrom(Id);
    }
    // From another TBitmap: shows the same picture.
    void Assign(TPersistent* Source) override;
    int Width() const { return FImage ? FImage->Width : 0; }
    int Height() const { return FImage ? FImage->Height : 0; }
    HBITMAP Handle() const { return FImage ? FImage->Bitmap.get() : nullptr; }
    // A canvas on this picture, which from now on has its image to itself.
    TBitmapCanvas Draw();
    // A new picture of the icon's size with the icon drawn at (0, 0), as transparent as the icon is: each
    // pixel's alpha is what the icon covers of what lies beneath, its colour premultiplied by it, as menus
    // blend a 32-bit picture. A picture transparent all over would be shown as an opaque black box.
    void SetIcon(const TIcon& Icon);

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
    // Gives this picture an image of its own, a copy of the one it shares; false when there is none to
    // change.
    bool OwnImage();
    void ReleaseImage();
    TImage* FImage = nullptr;
};
