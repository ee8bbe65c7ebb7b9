// The program's own waiting: its clock, and letting in what other threads send while it waits.
#pragma once
#include <cstdint>

// Microseconds of the performance counter. std::chrono's steady clock reaches the same counter only through
// winpthread's clock functions, which the executable otherwise has no use for.
int64_t NowMicroseconds();
// The same clock in milliseconds: the program's deadlines and remembered times. Code that compares with a
// message's time (GetMessageTime) reads the tick count instead, the clock the system stamps messages with.
uint64_t NowMilliseconds();

// Runs the messages that other threads have sent to this one and leaves posted ones to the message loop.
// Handlers of ours may run in it, as in any wait.
void LetSentMessagesIn();
