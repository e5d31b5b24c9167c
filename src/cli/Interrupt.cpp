#include "cli/Interrupt.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace vx::cli {

namespace {

std::atomic<bool> interrupted{false};
struct sigaction oldInt {};
struct sigaction oldTerm {};
// A pipe that the signal handler and wakeInterruptWait() write a byte into, and that
// waitForInterrupt() sleeps on: nothing polls on a timer while a run goes on.
int wakeRead = -1;
std::atomic<int> wakeWrite{-1};

void wake() {
    const int fd = wakeWrite.load();
    if (fd >= 0) {
        const char byte = 1;
        // A full pipe already holds a wake.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
}

extern "C" void onInterrupt(int) {
    const int saved = errno; // write() in a handler must not disturb the interrupted code
    interrupted = true;
    wake();
    errno = saved;
}

} // namespace

InterruptGuard::InterruptGuard() {
    interrupted = false;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead = fds[0];
        wakeWrite = fds[1];
    }
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &oldInt);
    sigaction(SIGTERM, &action, &oldTerm);
}

InterruptGuard::~InterruptGuard() {
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    const int fd = wakeWrite.exchange(-1);
    if (fd >= 0)
        ::close(fd);
    if (wakeRead >= 0)
        ::close(wakeRead);
    wakeRead = -1;
}

bool interruptRequested() {
    return interrupted;
}

bool waitForInterrupt() {
    if (wakeRead < 0) {
        // No pipe could be made: a short sleep stands in (EINTR ends it on a signal too).
        ::usleep(50 * 1000);
        return interrupted;
    }
    pollfd p{wakeRead, POLLIN, 0};
    while (::poll(&p, 1, -1) < 0 && errno == EINTR && !interrupted) {
    }
    char bytes[64];
    while (::read(wakeRead, bytes, sizeof bytes) > 0) {
    }
    return interrupted;
}

void wakeInterruptWait() {
    wake();
}

} // namespace vx::cli
