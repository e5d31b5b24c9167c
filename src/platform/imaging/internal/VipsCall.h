#pragma once

// Inside the imaging layer only: telling apart the failure reasons of calls that run at once.
//
// libvips writes the text of every failure into one buffer for the whole process, and its
// exceptions copy that buffer whole, older texts included, without emptying it. A thread that
// reads or empties the buffer while another thread's call is failing takes or loses that
// other photo's reason. So the buffer is touched here only, and only while a single call is
// running: a call that ran alone owns every text in it. When calls overlap, a failing call
// that can be repeated (reading a photo, an effect) is run once more with the others held
// off; one that cannot (an encoder fed by a photo decoded on demand) gives a reason without
// libvips' text rather than one that may belong to another photo.

#include <string>
#include <utility>
#include <vips/vips8>

namespace vx::imaging::detail {

// One call into libvips, from an entry of this layer: held for the whole call on the calling
// thread. Nested calls on one thread count as one.
class VipsCall {
public:
    VipsCall();
    ~VipsCall();
    VipsCall(const VipsCall&) = delete;
    VipsCall& operator=(const VipsCall&) = delete;

    // Whether a reason given during this call lacks libvips' text because another call ran
    // alongside.
    static bool reasonLost();

    // Runs `work` with no other call running (the others wait at their start), so that every
    // libvips text it leaves is its own. Other threads' calls already running are let finish.
    template <typename Work> static auto alone(Work&& work) -> decltype(work()) {
        AloneScope scope;
        return work();
    }

private:
    class AloneScope {
    public:
        AloneScope();
        ~AloneScope();
        AloneScope(const AloneScope&) = delete;
        AloneScope& operator=(const AloneScope&) = delete;
    };
};

// Runs `work` (returning a Status or a Result) as one call; when it fails and its reason lacks
// libvips' text because another call ran alongside, runs it once more alone. Only for work
// that reads the same input again to the same end (a photo opened by descriptor, an image
// held in memory).
template <typename Work> auto repeatableVipsCall(Work&& work) -> decltype(work()) {
    VipsCall call;
    auto result = work();
    if (!result && VipsCall::reasonLost())
        result = VipsCall::alone(work);
    return result;
}

// Whether reading the image again surely gives the same pixels: its pixels are held in memory.
// (A photo decoded on demand, top to bottom, can be read once only.)
bool readableAgain(const vips::VImage& image);

// libvips' reason for a failure in the current call: the exception's text (`what`), or for a
// failing C call (what == nullptr) the text that call left; trimmed, and the buffer emptied.
// When another call ran alongside, the text cannot be told apart: `fallback` instead, and the
// call is marked (VipsCall::reasonLost).
std::string vipsReason(const char* what, const char* fallback = "libvips failed");

// Drops the texts a call left that were no failure of ours (a format probe that said no, a
// field asked for that is absent), so that they do not show in a later reason. A no-op while
// other calls run: their texts may be in the buffer too.
void discardVipsText();

} // namespace vx::imaging::detail
