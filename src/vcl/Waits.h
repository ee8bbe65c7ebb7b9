// The program's own waiting: its clock, and letting in what other threads send while it waits.
#pragma once
#include <cstdint>

// Microseconds of the performance counter. std::chrono's steady clock reaches the same counter only through
// winpthread's clock functions, which the executable otherwise has no use for.
int64_t NowMicroseconds();

// Runs the messages that other threads have sent to this one and leaves posted ones to the message loop.
// Handlers of ours may run in it, as in any wait.
void LetSentMessagesIn();
