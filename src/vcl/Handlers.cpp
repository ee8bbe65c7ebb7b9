// The exception barrier and the message map.
#include "Handlers.h"

namespace {
// Set once, by the application object at its creation; read only inside the barrier.
TExceptionHook ExceptionHook = nullptr;
} // namespace

void SetExceptionHook(TExceptionHook Hook) noexcept {
    ExceptionHook = Hook;
}

bool CallGuarded(const std::function<void()>& Handler) noexcept {
    try {
        Handler();
        return true;
    } catch (...) {
        if (ExceptionHook)
            ExceptionHook();
        return false;
    }
}

void TMessageMap::Set(UINT Msg, TMessageHandler Handler) {
    for (auto& [msg, handler] : FHandlers)
        if (msg == Msg) {
            handler = std::move(Handler);
            return;
        }
    FHandlers.emplace_back(Msg, std::move(Handler));
}

bool TMessageMap::Dispatch(TMessage& Message) const {
    for (const auto& [msg, handler] : FHandlers)
        if (msg == Message.Msg) {
            // A copy runs: the handler may set handlers itself, which can move the list's entries.
            const TMessageHandler run = handler;
            run(Message);
            return true;
        }
    return false;
}
