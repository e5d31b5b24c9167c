/*
 * Keeps a per-thread chain of StopScope objects linked through outer_. The constructor pushes and
 * the destructor pops, so scopes must end in reverse order on the thread that made them.
 */
#include "platform/imaging/StopScope.h"

namespace vx::imaging {

namespace {
// thread_local gives each thread its own chain.
thread_local const StopScope* tInnermost = nullptr;
} // namespace

StopScope::StopScope(std::function<bool()> stopRequested)
    : test_(std::move(stopRequested)), outer_(tInnermost) {
    tInnermost = this;
}

StopScope::~StopScope() {
    tInnermost = outer_;
}

bool StopScope::stopRequested() {
    return tInnermost && tInnermost->asks();
}

const StopScope* StopScope::current() {
    return tInnermost;
}

// Walks this scope and every enclosing one. A scope with an empty test never asks to stop.
bool StopScope::asks() const {
    for (const StopScope* s = this; s; s = s->outer_)
        if (s->test_ && s->test_())
            return true;
    return false;
}

} // namespace vx::imaging
