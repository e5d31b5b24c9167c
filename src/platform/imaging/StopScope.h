#pragma once

#include <functional>

namespace vx::imaging {

// Lets another thread stop the effects that run on this one. While a scope lives, every effect
// started on its thread asks `stopRequested` before it starts and between its passes, and the
// libvips computations it runs ask it each time a part of the picture is done, so even a long
// effect on a large photo ends within a fraction of a second. A stopped effect returns a
// failure; the picture is then a partial result for the caller to drop. Scopes nest on a
// thread: any of them asking to stop stops the work.
class StopScope {
public:
    explicit StopScope(std::function<bool()> stopRequested);
    ~StopScope();
    StopScope(const StopScope&) = delete;
    StopScope& operator=(const StopScope&) = delete;

    // Whether a scope on the calling thread asks to stop now (false without a scope).
    static bool stopRequested();
    // The innermost scope on the calling thread, or null.
    static const StopScope* current();
    // Whether this scope, or one it is nested in, asks to stop now.
    bool asks() const;

private:
    std::function<bool()> test_;
    const StopScope* outer_;
};

} // namespace vx::imaging
