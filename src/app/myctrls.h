// The per-window entry that each line of the window list owns.
#pragma once
#include "SysUtils.h"
#include "WinApi.h"

class TListBoxItem : public TObject {
  public:
    TListBoxItem() = default;
    TListBoxItem(const TListBoxItem&) = delete;
    TListBoxItem& operator=(const TListBoxItem&) = delete;
    const wchar_t* ClassName() const override { return L"TListBoxItem"; }

    TWindowHandle WindowHandle() const { return FWindowHandle; }
    void SetWindowHandle(TWindowHandle Value) { FWindowHandle = Value; }
    // Borrowed from the window or its class: never destroyed here.
    HICON IconHandle() const { return FIconHandle; }
    void SetIconHandle(HICON Value) { FIconHandle = Value; }

  private:
    TWindowHandle FWindowHandle = 0;
    HICON FIconHandle = nullptr;
};
