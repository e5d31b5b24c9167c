#include "cli/Interrupt.h"

#include <atomic>
#include <csignal>

namespace vx::cli {

namespace {

std::atomic<bool> interrupted{false};
struct sigaction oldInt {};
struct sigaction oldTerm {};

extern "C" void onInterrupt(int) {
    interrupted = true;
}

} // namespace

InterruptGuard::InterruptGuard() {
    interrupted = false;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &oldInt);
    sigaction(SIGTERM, &action, &oldTerm);
}

InterruptGuard::~InterruptGuard() {
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
}

bool interruptRequested() {
    return interrupted;
}

} // namespace vx::cli
