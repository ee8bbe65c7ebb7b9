// Icons, bitmaps and the drawing surface.
#include "Graphics.h"
#include <algorithm>

namespace {
// Creating and deleting a memory DC per picture cost more than drawing the picture; one DC for the program's
// life serves them all. It is released with the program's other statics.
TUniqueDC PictureDC;
TBitmap* PictureDCUser = nullptr;
} // namespace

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

int TCanvas::TextHeight(const String& Text) const {
    SIZE size{};
    ::GetTextExtentPoint32W(FDC, Text.c_str(), int(Text.size()), &size);
    return size.cy;
}

int TCanvas::TextWidth(const String& Text) const {
    SIZE size{};
    ::GetTextExtentPoint32W(FDC, Text.c_str(), int(Text.size()), &size);
    return size.cx;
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

void TBitmap::CreateSurface(int Width, int Height) {
    Dormant();
    FBitmap.reset();
    FBits = nullptr;
    FWidth = Width;
    FHeight = Height;
    uint32_t* bits = nullptr;
    FBitmap.reset(CreateDib32(Width, Height, &bits));
    if (FBitmap)
        FBits = bits;
}

void TBitmap::SetSize(int Width, int Height) {
    CreateSurface(Width, Height);
    if (!FBits)
        return;
    // A new picture is white, as the surface a picture is drawn onto.
    std::fill_n(FBits, Width * Height, 0x00FFFFFFu);
    if (PictureDCUser)
        PictureDCUser->Dormant();
    if (!PictureDC)
        PictureDC.reset(::CreateCompatibleDC(nullptr));
    if (!PictureDC)
        return;
    FOldBitmap = ::SelectObject(PictureDC.get(), FBitmap.get());
    PictureDCUser = this;
    FCanvas.SetHandle(PictureDC.get());
}

void TBitmap::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TBitmap*>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    if (source == this)
        return;
    CreateSurface(source->FWidth, source->FHeight);
    if (!FBits || !source->FBits || FWidth <= 0 || FHeight <= 0)
        return;
    // The source may still have drawing queued in the shared DC.
    ::GdiFlush();
    std::copy_n(source->FBits, size_t(FWidth) * size_t(FHeight), FBits);
}

TBitmap::~TBitmap() {
    // The shared DC must not be left holding a bitmap that is about to be deleted.
    Dormant();
}

void TBitmap::MakeBottomLeftTransparent() {
    if (!FBits || FWidth <= 0 || FHeight <= 0)
        return;
    ::GdiFlush();
    const uint32_t key = FBits[size_t(FHeight - 1) * size_t(FWidth)] & 0x00FFFFFF;
    for (int i = 0; i < FWidth * FHeight; ++i) {
        uint32_t rgb = FBits[i] & 0x00FFFFFF;
        FBits[i] = rgb == key ? 0 : (rgb | 0xFF000000u);
    }
}

void TBitmap::Dormant() {
    if (PictureDCUser == this) {
        ::SelectObject(PictureDC.get(), FOldBitmap);
        PictureDCUser = nullptr;
        FOldBitmap = nullptr;
        FCanvas.SetHandle(nullptr);
    }
}
