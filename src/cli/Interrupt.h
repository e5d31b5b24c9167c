#pragma once

namespace vx::cli {

// Ctrl-C (SIGINT) and SIGTERM during a run: while a guard lives, they only set a flag that the
// run loop and the terminal question read, so the run ends as by Cancel. The earlier handlers
// come back when the guard goes.
class InterruptGuard {
public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;
};

// Whether an interrupt arrived since the last guard was made.
bool interruptRequested();

// While a guard lives: sleeps until an interrupt arrives or wakeInterruptWait() is called, and
// returns interruptRequested(). A wake that came before the wait ends the next wait at once,
// so the caller checks its own condition, then waits, without missing a wake in between.
bool waitForInterrupt();
// Ends a waitForInterrupt() (from any thread).
void wakeInterruptWait();

} // namespace vx::cli
