// See-through pins: the transparency given to other programs' windows, and each window's own layered state,
// kept to be given back exactly.
#pragma once
#include "WindowManager.h"
#include <vector>

class TSeeThrough {
  public:
    TSeeThrough() = default;
    // Every window still see-through gets its own state back: nothing else could undo it.
    ~TSeeThrough();
    TSeeThrough(const TSeeThrough&) = delete;
    TSeeThrough& operator=(const TSeeThrough&) = delete;

    // The levels offered, in percent of opacity, from opaque down.
    static constexpr int Levels[] = {100, 90, 80, 70, 60, 50};

    // The window's opacity as set here, in percent; 100 for a window left alone.
    int Level(TWindowHandle Window) const;
    // False for a window that draws its own per-pixel transparency (layered, with no attributes to read):
    // it is never touched.
    bool CanChange(TWindowHandle Window) const;
    // Sets the window's opacity; 100 gives it its own state back. False when the window cannot be changed or
    // does not answer.
    // Asks the window's thread, and so may let other threads' messages run handlers of ours.
    bool Set(TWindowHandle Window, int Percent);
    // Gives the window its own layered style bit and attributes back, if it is still the window that was
    // changed; a closed window, or a handle now of another window, is only forgotten. A window that does not
    // answer is made opaque without being asked and keeps the style bit. Handlers of ours may run meanwhile.
    void Restore(TWindowHandle Window);
    void RestoreAll();
    int Count() const { return int(FOriginals.size()); }

  private:
    struct TOriginal {
        TWindowHandle Window = 0;
        WindowManager::TWindowIdentity Identity;
        bool Layered = false;
        COLORREF Key = 0;
        BYTE Alpha = 255;
        DWORD Flags = 0;
        int Level = 100;
    };
    TOriginal* Find(TWindowHandle Window);
    const TOriginal* Find(TWindowHandle Window) const;
    static void GiveBack(const TOriginal& Original);

    std::vector<TOriginal> FOriginals;
};
