// What forms and child controls share: a window of their own, its caption, and the notifications the parent
// reflects back to it.
#pragma once
#include "Component.h"
#include <windows.h>

class TWinControl : public TComponent {
  public:
    using TComponent::TComponent;
    const wchar_t* ClassName() const override { return L"TWinControl"; }
    bool InheritsFrom(TClassId Id) const override {
        return Id == ClassIdOf<TWinControl>() || TComponent::InheritsFrom(Id);
    }

    HWND Handle() const { return FHandle; }
    // The window's text; before the window exists, the text it will be created with.
    String Caption() const;
    void SetCaption(const String& Value);
    // Current rectangle in the parent's client pixels (on the screen for a top-level window).
    RECT BoundsRect() const;
    // The window went with its parent's: the handle is no longer this control's to use.
    void HandleDestroyed() noexcept { FHandle = nullptr; }

    // Handles a notification the parent reflected; true when handled (Result set).
    virtual bool Reflect(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result);

  protected:
    HWND FHandle = nullptr;
    String FCaption;
};
