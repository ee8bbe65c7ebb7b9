// The per-window entry that each line of the window list owns.
#pragma once
#include "SysUtils.h"
#include "WindowHandle.h"

class TListBoxItem : public TObject {
  public:
    TListBoxItem() = default;
    TListBoxItem(const TListBoxItem&) = delete;
    TListBoxItem& operator=(const TListBoxItem&) = delete;
    const wchar_t* ClassName() const override { return L"TListBoxItem"; }
    bool InheritsFrom(TClassId Id) const override {
        return Id == ClassIdOf<TListBoxItem>() || TObject::InheritsFrom(Id);
    }

    TWindowHandle WindowHandle() const { return FWindowHandle; }
    void SetWindowHandle(TWindowHandle Value) { FWindowHandle = Value; }
    // Borrowed from the window or its class: never destroyed here. Its height is learnt when it is set, once,
    // so that painting the line never measures it.
    HICON IconHandle() const { return FIconHandle; }
    int IconHeight() const { return FIconHeight; }
    void SetIconHandle(HICON Value, int Height) {
        FIconHandle = Value;
        FIconHeight = Height;
    }
    // The window's program runs with higher rights than this one; known once the line has asked.
    bool Elevated() const { return FElevated; }
    bool ElevationKnown() const { return FElevationKnown; }
    void SetElevated(bool Value) {
        FElevated = Value;
        FElevationKnown = true;
    }

  private:
    TWindowHandle FWindowHandle = 0;
    HICON FIconHandle = nullptr;
    int FIconHeight = ::GetSystemMetrics(SM_CYICON);
    bool FElevated = false;
    bool FElevationKnown = false;
};
