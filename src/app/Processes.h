// Other processes as the program meets them: copies of itself, told apart from any later process that
// reuses an id, and whether a window's program runs with higher rights than this one.
#pragma once
#include "Marks.h"
#include "Handles.h"
#include "WindowHandle.h"
#include "WndProc.h"
#include <windows.h>
#include <cstdint>
#include <vector>

namespace Processes {
// This copy of the program (Marks::CopyOf). Never 0.
uint64_t ThisProgramCopy();
// A running copy is known by a message-only window of this class in its process that carries its copy in
// RunningCopyProperty: no rights to the process are needed, and a process that merely holds the id of an
// ended copy has no such window.
constexpr wchar_t CopyWindowClass[] = L"KestrowKeeperWindow";
constexpr wchar_t RunningCopyProperty[] = L"Kestrow.Copy";
// Tells other copies that this one runs, for as long as it lives: a message-only window of CopyWindowClass
// that carries the copy.
class TCopyBeacon : public TWindowTarget {
  public:
    explicit TCopyBeacon(uint64_t Copy = ThisProgramCopy());
    ~TCopyBeacon() override = default;
    TCopyBeacon(const TCopyBeacon&) = delete;
    TCopyBeacon& operator=(const TCopyBeacon&) = delete;

  protected:
    LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) override {
        return ::DefWindowProcW(Wnd, Msg, WParam, LParam);
    }
    void WindowDestroyed() noexcept override { static_cast<void>(FWindow.release()); }

  private:
    TUniqueWindow FWindow;
};
// The copies that run now, this one included, each with its two low bits clear (as a pin mark names it).
std::vector<uint64_t> RunningCopies();
// True while the copy runs, told by its window alone (to the 4 ms of a pin mark's copy). Asks the windows
// nothing.
bool ProgramCopyRuns(uint64_t Copy);

// True for a window of a program known to run with higher rights (a higher integrity level) than ours, which
// Windows does not let us move. A process or token that cannot be read (another user's program refuses the
// question at any level) is no such window: the band request decides, and Windows refuses it for a window of
// higher rights.
bool IsElevatedAboveUs(TWindowHandle Window);
} // namespace Processes
