// Icons, bitmaps and the drawing surface.
#include "Graphics.h"
#include <algorithm>
#include <vector>

void TCanvas::FillRect(const RECT& Rect) {
    TUniqueBrush brush(::CreateSolidBrush(BrushColor));
    ::FillRect(FDC, &Rect, brush.get());
}

void TCanvas::TextOut(int X, int Y, const String& Text) {
    // Opaque over the brush colour, as the line's fill below it.
    ::SetBkMode(FDC, OPAQUE);
    ::SetBkColor(FDC, BrushColor);
    ::SetTextColor(FDC, FontColor);
    ::TextOutW(FDC, X, Y, Text.c_str(), int(Text.size()));
}

void TCanvas::TextOutEllipsis(int X, int Y, const RECT& Clip, const String& Text) {
    ::SetBkMode(FDC, OPAQUE);
    ::SetBkColor(FDC, BrushColor);
    ::SetTextColor(FDC, FontColor);
    // The text may start above the clip (a text taller than its line): the clip region holds it to the
    // line, and the rectangle only tells where it must end.
    const int saved = ::SaveDC(FDC);
    ::IntersectClipRect(FDC, Clip.left, Clip.top, Clip.right, Clip.bottom);
    RECT room{X, Y, Clip.right, Clip.bottom};
    ::DrawTextW(FDC, Text.c_str(), int(Text.size()), &room,
                DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | DT_NOCLIP | DT_LEFT | DT_TOP);
    ::RestoreDC(FDC, saved);
}

int TCanvas::TextHeight(const String& Text) const {
    SIZE size{};
    ::GetTextExtentPoint32W(FDC, Text.c_str(), int(Text.size()), &size);
    return size.cy;
}

void TCanvas::DrawFocusRect(const RECT& Rect) {
    ::DrawFocusRect(FDC, &Rect);
}

void TIcon::MeasureSize() {
    FWidth = FHeight = ::GetSystemMetrics(SM_CYICON);
    ICONINFO info{};
    if (!FHandle || !::GetIconInfo(FHandle, &info))
        return;
    // GetIconInfo hands out copies of both bitmaps: they are ours to delete.
    TUniqueBitmap color(info.hbmColor), mask(info.hbmMask);
    BITMAP bm{};
    if (color && ::GetObjectW(color.get(), sizeof bm, &bm)) {
        FWidth = bm.bmWidth;
        FHeight = bm.bmHeight;
    }
}

void TIcon::Draw(HDC DC, int X, int Y) const {
    if (FHandle)
        ::DrawIconEx(DC, X, Y, FHandle, 0, 0, 0, nullptr, DI_NORMAL);
}

HBITMAP CreateDib32(int Width, int Height, uint32_t** Bits) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = Width;
    bi.bmiHeader.biHeight = -Height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    *Bits = bitmap ? static_cast<uint32_t*>(bits) : nullptr;
    return bitmap;
}

TBitmapCanvas::TBitmapCanvas(HBITMAP Bitmap) {
    if (!Bitmap)
        return;
    FDC.reset(::CreateCompatibleDC(nullptr));
    if (!FDC)
        return;
    FOldBitmap = ::SelectObject(FDC.get(), Bitmap);
    SetHandle(FDC.get());
}

TBitmapCanvas::~TBitmapCanvas() {
    if (!FDC)
        return;
    // The picture leaves the DC before the DC goes.
    if (FOldBitmap)
        ::SelectObject(FDC.get(), FOldBitmap);
}

void TBitmap::ReleaseImage() {
    if (FImage && --FImage->Users == 0)
        delete FImage;
    FImage = nullptr;
}

void TBitmap::NewImage(int Width, int Height) {
    ReleaseImage();
    FImage = new TImage;
    FImage->Width = Width;
    FImage->Height = Height;
    uint32_t* bits = nullptr;
    FImage->Bitmap.reset(CreateDib32(Width, Height, &bits));
    if (FImage->Bitmap)
        FImage->Bits = bits;
}

bool TBitmap::OwnImage() {
    if (!FImage || !FImage->Bits || FImage->Width <= 0 || FImage->Height <= 0)
        return false;
    // Drawing still queued in a DC lands in the bits before they are read.
    ::GdiFlush();
    if (FImage->Users == 1)
        return true;
    // Other pictures show this image: the change goes into a copy of this picture's own.
    const uint32_t* shared = FImage->Bits;
    const int width = FImage->Width, height = FImage->Height;
    NewImage(width, height);
    if (!FImage->Bits)
        return false;
    std::copy_n(shared, size_t(width) * size_t(height), FImage->Bits);
    return true;
}

TBitmapCanvas TBitmap::Draw() {
    return TBitmapCanvas(OwnImage() ? FImage->Bitmap.get() : nullptr);
}

void TBitmap::Assign(TPersistent* Source) {
    if (!Source || !Source->InheritsFrom(ClassIdOf<TBitmap>())) {
        TPersistent::Assign(Source);
        return;
    }
    auto* source = static_cast<TBitmap*>(Source);
    if (source == this || source->FImage == FImage)
        return;
    ReleaseImage();
    FImage = source->FImage;
    if (FImage)
        ++FImage->Users;
}

TBitmap::~TBitmap() {
    ReleaseImage();
}

void TBitmap::SetIcon(const TIcon& Icon) {
    const int width = Icon.Width(), height = Icon.Height();
    NewImage(width, height);
    if (!FImage->Bits)
        return;
    const size_t count = size_t(width) * size_t(height);
    // Drawn once over white and once over black: where the icon lets the background through, white lifts
    // the pixel above black by as much. Neither the icon's mask nor its alpha channel is read, so icons of
    // every kind come out alike.
    auto drawOver = [&](uint32_t Background) {
        std::fill_n(FImage->Bits, count, Background);
        TBitmapCanvas canvas = Draw();
        Icon.Draw(canvas.Handle(), 0, 0);
    };
    drawOver(0x00FFFFFFu);
    ::GdiFlush();
    const std::vector<uint32_t> overWhite(FImage->Bits, FImage->Bits + count);
    drawOver(0);
    ::GdiFlush();
    uint32_t* bits = FImage->Bits;
    for (size_t i = 0; i < count; ++i) {
        uint32_t lift = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t white = overWhite[i] >> shift & 0xFF, black = bits[i] >> shift & 0xFF;
            lift = std::max(lift, white > black ? white - black : 0);
        }
        const uint32_t alpha = 255 - lift;
        uint32_t pixel = alpha << 24;
        for (int shift = 0; shift < 24; shift += 8)
            pixel |= std::min(bits[i] >> shift & 0xFF, alpha) << shift;
        bits[i] = pixel;
    }
}
