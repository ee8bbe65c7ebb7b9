// The sign at a window after a toggle the user cannot see in the list (F8, a tray entry, pointing): for about
// a second, beside the window's title bar, what the toggle did. It is the same physical size at every DPI, on
// the monitor it shows on, and always within that monitor's work area.
#pragma once
#include "Handles.h"
#include "SignWindow.h"
#include "WindowHandle.h"
#include <cstdint>
#include <string>

class TToggleSign {
  public:
    enum class TSays : uint8_t { Pinned, Unpinned, Refused };
    TToggleSign();
    TToggleSign(const TToggleSign&) = delete;
    TToggleSign& operator=(const TToggleSign&) = delete;

    // Shows the sign at the window, in place of any still showing: the pin and "已置顶", "已还原", or the
    // refusal's Words. Called after the toggle's request, so that the request waits for nothing of it.
    void Show(TWindowHandle Window, TSays Says, const wchar_t* Words = nullptr);
    // How long a sign shows.
    static constexpr UINT ShowMs = 1200;
    // Its measures at 96 dpi: the height, the margins, the gap to the window, the font, the pin; and a title
    // bar's height where the system cannot tell it at the monitor's DPI.
    static constexpr int DesignHeight = 30, DesignMargin = 8, DesignGap = 4, DesignFontHeight = 15,
                         DesignPinWidth = 10, DesignPinHeight = 16, DesignTitleHeight = 31;
    const TSignWindow& Window() const { return FWindow; }
    const std::wstring& Text() const { return FText; }
    UINT Dpi() const { return FDpi; }

  private:
    void Paint(HDC DC, const RECT& Client) const;
    int Scaled(int DesignValue) const { return ::MulDiv(DesignValue, int(FDpi), 96); }

    TSignWindow FWindow;
    TUniqueFont FFont;
    UINT FFontDpi = 0;
    UINT FDpi = 96;
    TSays FSays = TSays::Pinned;
    std::wstring FText;
};
