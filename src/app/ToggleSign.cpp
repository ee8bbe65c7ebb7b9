// The sign at a window after a toggle.
#include "ToggleSign.h"
#include "DynCalls.h"
#include "ListGeometry.h"
#include "Placement.h"
#include "OtherWindows.h"

// Builds a small sign and draws it on demand. Show chooses the words, prepares a font for the
// target window's DPI, measures the text and places the window; Paint, reached through the OnPaint
// callback, draws from the fields Show left behind. Those fields must therefore be set before
// ShowAt, and both methods must use the same scaled measures. The callback holds this object's
// address.
TToggleSign::TToggleSign() {
    FWindow.OnPaint = [this](HDC DC, const RECT& Client) { Paint(DC, Client); };
}

void TToggleSign::Show(TWindowHandle Window, TSays Says, const wchar_t* Words) {
    const OtherWindows::TPlacementInfo where = OtherWindows::PlacementOf(Window);
    // Leaving before any field changes keeps a sign still on screen matched to what Paint would
    // draw.
    if (!where.Known)
        return;
    FSays = Says;
    // Words counts only for a refusal; a null there gives empty text.
    FText = Says == TSays::Pinned ? L"已置顶" : Says == TSays::Unpinned ? L"已还原" : (Words ? Words : L"");
    FDpi = where.Dpi;
    // The font is kept between signs and made again when the DPI differs or none exists.
    if (!FFont || FFontDpi != FDpi) {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        LOGFONTW font = metrics.lfMessageFont;
        // A negative height asks for character height, not cell height: -15 at 96 dpi, -30 at 192.
        font.lfHeight = -Scaled(DesignFontHeight);
        FFont.reset(::CreateFontIndirectW(&font));
        FFontDpi = FDpi;
    }
    // Measured in the font it is drawn with.
    SIZE text{};
    if (TUniqueDC dc{::CreateCompatibleDC(nullptr)}) {
        // The old font goes back before the DC is deleted, since a font still selected cannot be
        // deleted later.
        const HGDIOBJ old = ::SelectObject(dc.get(), FFont.get());
        ::GetTextExtentPoint32W(dc.get(), FText.c_str(), int(FText.size()), &text);
        ::SelectObject(dc.get(), old);
    }
    const int margin = Scaled(DesignMargin);
    // At 96 dpi a pinned sign is 8 + (10 + 8) + text + 8 wide; Paint starts its text at the
    // matching 26.
    const int pin = Says == TSays::Pinned ? Scaled(DesignPinWidth) + margin : 0;
    const int width = margin + pin + int(text.cx) + margin;
    const int height = Scaled(DesignHeight);
    // The title bar's height at the monitor's DPI; before Windows 10's 1607 update, the system's, scaled.
    int title = dyn::GetSystemMetricsForDpi(SM_CYCAPTION, FDpi) +
                dyn::GetSystemMetricsForDpi(SM_CYSIZEFRAME, FDpi) +
                dyn::GetSystemMetricsForDpi(SM_CXPADDEDBORDER, FDpi);
    if (title == 0)
        title = Scaled(DesignTitleHeight);
    const Placement::TPoint at =
        Placement::BesideTitleBar(where.Window, where.WorkArea, width, height, Scaled(DesignGap), title);
    FWindow.ShowAt({at.X, at.Y, at.X + width, at.Y + height}, ShowMs);
}

void TToggleSign::Paint(HDC DC, const RECT& Client) const {
    ::FillRect(DC, &Client, ::GetSysColorBrush(COLOR_INFOBK));
    ::FrameRect(DC, &Client, ::GetSysColorBrush(COLOR_INFOTEXT));
    const int margin = Scaled(DesignMargin);
    int left = margin;
    if (FSays == TSays::Pinned) {
        // The list's own pin picture, at the sign's size.
        const int width = Scaled(DesignPinWidth);
        const TPinPicture mark =
            PinPictureOf(left + width + margin, 0, Client.bottom, width, Scaled(DesignPinHeight), margin);
        for (const TLineRect& part : mark.Parts) {
            const RECT r{part.Left, part.Top, part.Right, part.Bottom};
            ::FillRect(DC, &r, ::GetSysColorBrush(COLOR_INFOTEXT));
        }
        left += width + margin;
    }
    const HGDIOBJ old = ::SelectObject(DC, FFont.get());
    ::SetBkMode(DC, TRANSPARENT);
    ::SetTextColor(DC, ::GetSysColor(COLOR_INFOTEXT));
    RECT text{left, 0, Client.right - margin, Client.bottom};
    ::DrawTextW(DC, FText.c_str(), int(FText.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    ::SelectObject(DC, old);
}
