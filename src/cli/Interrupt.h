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

} // namespace vx::cli
