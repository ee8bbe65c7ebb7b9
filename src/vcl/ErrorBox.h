// The error box: one at a time, reports that come while it is open shown after it, in order, each once.
#pragma once
#include "Classes.h"
#include <windows.h>
#include <vector>

class TErrorBox {
  public:
    // Shows the report in a box owned by Owner, or queues it behind the box that is open.
    void Show(const String& Message, HWND Owner, const String& Title) noexcept;

  private:
    bool FShowing = false;
    // The report in the open box, and those waiting for it to close, oldest first.
    String FShown;
    std::vector<String> FPending;
};
