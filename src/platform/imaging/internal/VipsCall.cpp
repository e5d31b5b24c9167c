#include "platform/imaging/internal/VipsCall.h"

#include "platform/imaging/internal/ImageAccess.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vx::imaging::detail {

namespace {

struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;      // threads inside a call, not counting one that runs alone
    int waitingAlone = 0; // threads waiting to run alone: new calls let them go first
    bool aloneRunning = false;
    std::uint64_t starts = 0; // calls begun so far: a call that sees no new start ran alone
};

Gate& gate() {
    // Never destroyed: a thread may still end a call while the program exits.
    static Gate* g = new Gate;
    return *g;
}

struct ThreadCall {
    int depth = 0;
    std::uint64_t serial = 0; // gate().starts when this thread's call began
    bool aloneAtStart = false;
    bool alone = false; // inside VipsCall::alone
    bool reasonLost = false;
};
thread_local ThreadCall tCall;

// Whether every text in libvips' buffer now comes from this thread's call. Call with the
// gate's mutex held.
bool ownsBuffer(const Gate& g) {
    if (tCall.alone)
        return true;
    return tCall.depth > 0 && tCall.aloneAtStart && g.starts == tCall.serial;
}

} // namespace

VipsCall::VipsCall() {
    if (tCall.depth++ > 0)
        return;
    ensureVipsStarted();
    tCall.reasonLost = false;
    Gate& g = gate();
    std::unique_lock lock(g.mutex);
    g.changed.wait(lock, [&] { return !g.aloneRunning && g.waitingAlone == 0; });
    ++g.running;
    tCall.serial = ++g.starts;
    tCall.aloneAtStart = g.running == 1;
    // Nothing else runs: whatever the buffer holds is stale.
    if (tCall.aloneAtStart)
        vips_error_clear();
}

VipsCall::~VipsCall() {
    if (--tCall.depth > 0)
        return;
    Gate& g = gate();
    {
        std::lock_guard lock(g.mutex);
        --g.running;
    }
    g.changed.notify_all();
}

bool VipsCall::reasonLost() {
    return tCall.reasonLost;
}

VipsCall::AloneScope::AloneScope() {
    ensureVipsStarted();
    Gate& g = gate();
    std::unique_lock lock(g.mutex);
    // This thread's own call steps aside while it waits, so that two threads that both want
    // to run alone do not wait for each other.
    if (tCall.depth > 0)
        --g.running;
    ++g.waitingAlone;
    g.changed.notify_all();
    g.changed.wait(lock, [&] { return !g.aloneRunning && g.running == 0; });
    --g.waitingAlone;
    g.aloneRunning = true;
    tCall.alone = true;
    tCall.reasonLost = false;
    vips_error_clear();
}

VipsCall::AloneScope::~AloneScope() {
    Gate& g = gate();
    {
        std::lock_guard lock(g.mutex);
        g.aloneRunning = false;
        tCall.alone = false;
        if (tCall.depth > 0) {
            ++g.running;
            tCall.serial = ++g.starts;
            tCall.aloneAtStart = false;
        }
    }
    g.changed.notify_all();
}

bool readableAgain(const vips::VImage& image) {
    // Pixels held in memory; anything computed on demand may come from a photo decoded top to
    // bottom (its mark of that is kept even by a decoded copy, so it tells nothing).
    if (image.is_null())
        return false;
    switch (image.get_image()->dtype) {
    case VIPS_IMAGE_SETBUF:
    case VIPS_IMAGE_SETBUF_FOREIGN:
    case VIPS_IMAGE_MMAPIN:
    case VIPS_IMAGE_MMAPINRW:
        return true;
    default:
        return false;
    }
}

std::string vipsReason(const char* what, const char* fallback) {
    Gate& g = gate();
    std::string text;
    {
        std::lock_guard lock(g.mutex);
        if (!ownsBuffer(g)) {
            tCall.reasonLost = true;
            return fallback;
        }
        text = what ? what : vips_error_buffer();
        vips_error_clear();
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text.empty() ? std::string(fallback) : text;
}

void discardVipsText() {
    Gate& g = gate();
    std::lock_guard lock(g.mutex);
    if (ownsBuffer(g))
        vips_error_clear();
}

} // namespace vx::imaging::detail
