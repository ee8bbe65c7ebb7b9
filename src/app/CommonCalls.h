// The questions more than one unit asks of the system about other programs' windows, and the program's clock,
// declared once: each unit's struct of calls begins with these, so a test that answers one answers it the
// same way wherever it is asked.
//
// The one seam style: a unit whose calls on other programs' windows a test must answer otherwise (what Wine
// cannot show: a refusal, an owner tree, a clock an hour on) gathers every such call in one struct of
// std::function fields, the system's answers as defaults, read through WindowCalls and given through
// SetWindowCalls; a unit whose every call Wine answers truly calls OtherWindows itself. std::function because
// tests answer with state of their own (a clock moved on, the requests seen, a refusal after the first call),
// which a plain function cannot hold without a file-level variable.
#pragma once
#include "Processes.h"
#include "Waits.h"
#include "OtherWindows.h"
#include <cstdint>
#include <functional>

struct TCommonCalls {
    // Whether the handle still names a window.
    std::function<bool(TWindowHandle Window)> IsAlive = OtherWindows::IsWindowAlive;
    // Whose a window is: a handle now of another window answers otherwise.
    std::function<OtherWindows::TWindowIdentity(TWindowHandle Window)> IdentityOf =
        OtherWindows::WindowIdentity;
    // Whether the copy of the program a mark or record names still runs.
    std::function<bool(uint64_t Copy)> CopyRuns = Processes::ProgramCopyRuns;
    // The program's clock, in milliseconds, which deadlines and remembered times are read by.
    std::function<uint64_t()> Now = NowMilliseconds;
};
