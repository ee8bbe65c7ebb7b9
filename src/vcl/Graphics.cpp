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

void TCanvas::TextOutClipped(int X, int Y, const RECT& Clip, const String& Text) {
    ::SetBkMode(FDC, OPAQUE);
    ::SetBkColor(FDC, BrushColor);
    ::SetTextColor(FDC, FontColor);
    ::ExtTextOutW(FDC, X, Y, ETO_CLIPPED, &Clip, Text.c_str(), UINT(Text.size()), nullptr);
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

void TBitmap::ReleaseImage() {
    if (FImage && --FImage->Users == 0)
        delete FImage;
    FImage = nullptr;
}

void TBitmap::NewImage(int Width, int Height) {
    Dormant();
    ReleaseImage();
    FImage = new TImage;
    FImage->Width = Width;
    FImage->Height = Height;
    uint32_t* bits = nullptr;
    FImage->Bitmap.reset(CreateDib32(Width, Height, &bits));
    if (FImage->Bitmap)
        FImage->Bits = bits;
}

void TBitmap::SetSize(int Width, int Height) {
    NewImage(Width, Height);
    if (!FImage->Bits)
        return;
    // A new picture is white, as the surface a picture is drawn onto.
    std::fill_n(FImage->Bits, Width * Height, 0x00FFFFFFu);
    if (PictureDCUser)
        PictureDCUser->Dormant();
    if (!PictureDC)
        PictureDC.reset(::CreateCompatibleDC(nullptr));
    if (!PictureDC)
        return;
    FOldBitmap = ::SelectObject(PictureDC.get(), FImage->Bitmap.get());
    PictureDCUser = this;
    FCanvas.SetHandle(PictureDC.get());
}

void TBitmap::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TBitmap*>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    if (source == this || source->FImage == FImage)
        return;
    // Neither may go on drawing on an image the other shows.
    source->Dormant();
    Dormant();
    ReleaseImage();
    FImage = source->FImage;
    if (FImage)
        ++FImage->Users;
}

TBitmap::~TBitmap() {
    // The shared DC must not be left holding a bitmap that is about to be deleted.
    Dormant();
    ReleaseImage();
}

void TBitmap::MakeBottomLeftTransparent() {
    if (!FImage || !FImage->Bits || FImage->Width <= 0 || FImage->Height <= 0)
        return;
    // Drawing queued in the DC lands in the bits first.
    ::GdiFlush();
    const size_t count = size_t(FImage->Width) * size_t(FImage->Height);
    if (FImage->Users > 1) {
        // Other pictures show this image: the change goes into a copy of this picture's own.
        const uint32_t* shared = FImage->Bits;
        NewImage(FImage->Width, FImage->Height);
        if (!FImage->Bits)
            return;
        std::copy_n(shared, count, FImage->Bits);
    }
    uint32_t* bits = FImage->Bits;
    const uint32_t key = bits[count - size_t(FImage->Width)] & 0x00FFFFFF;
    for (size_t i = 0; i < count; ++i) {
        uint32_t rgb = bits[i] & 0x00FFFFFF;
        bits[i] = rgb == key ? 0 : (rgb | 0xFF000000u);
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
