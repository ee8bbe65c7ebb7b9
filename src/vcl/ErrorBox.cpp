// The error box and its queue.
#include "ErrorBox.h"
#include "ErrorText.h"
#include <algorithm>

void TErrorBox::Show(const String& Message, HWND Owner, const String& Title) noexcept {
    // Boxes never stack: a report that comes while a box is open (from a handler its loop ran) waits for it
    // to close. A report the same as one open or waiting adds nothing, which also keeps a paint handler that
    // fails on every paint from queueing boxes without end.
    try {
        if (Message == FShown || std::find(FPending.begin(), FPending.end(), Message) != FPending.end())
            return;
        FPending.push_back(Message);
    } catch (...) {
        return;
    }
    if (FShowing)
        return;
    FShowing = true;
    while (!FPending.empty()) {
        try {
            FShown = std::move(FPending.front());
            FPending.erase(FPending.begin());
            const String text = ErrorBoxText(FShown);
            // The box's loop runs any handler of ours until it is dismissed.
            ::MessageBoxW(Owner, text.c_str(), Title.c_str(), MB_OK | MB_ICONERROR);
        } catch (...) {
        }
    }
    FShown.clear();
    FShowing = false;
}
