// Event handlers, the one exception barrier they all run behind, and the store of a window's message
// handlers. What the barrier does with an exception it stops is the hook's business: this file knows no error
// box.
#pragma once
#include <windows.h>
#include <functional>
#include <utility>
#include <vector>

struct TMessage {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};
using TMessageHandler = std::function<void(TMessage& Message)>;

// Called inside the barrier's catch block, so that std::current_exception() is the exception it stopped.
using TExceptionHook = void (*)() noexcept;
// The application object installs itself here; with no hook an exception is dropped.
void SetExceptionHook(TExceptionHook Hook) noexcept;

// Runs an event handler inside the barrier: whatever it throws goes to the hook and the caller goes on.
// Returns false when the handler threw.
bool CallGuarded(const std::function<void()>& Handler) noexcept;

// The message map of a window: one handler per message. A form routes a handful of messages, so a short list
// searched in order beats a tree, in code and in time.
class TMessageMap {
  public:
    // A later handler for the same message replaces the earlier one.
    void Set(UINT Msg, TMessageHandler Handler);
    // Runs the message's handler, if it has one; true when it had.
    bool Dispatch(TMessage& Message) const;

  private:
    std::vector<std::pair<UINT, TMessageHandler>> FHandlers;
};
