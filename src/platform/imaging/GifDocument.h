#pragma once

// A multi-frame (animated) GIF built frame by frame and written in one go.

#include "platform/imaging/Image.h"
#include "platform/imaging/Result.h"

#include <string>
#include <vector>

namespace vx::imaging {

class GifDocument {
public:
    GifDocument();
    explicit GifDocument(const Image& firstFrame);
    ~GifDocument();
    GifDocument(GifDocument&&) noexcept;
    GifDocument& operator=(GifDocument&&) noexcept;
    GifDocument(const GifDocument&) = delete;
    GifDocument& operator=(const GifDocument&) = delete;

    // Frames of different sizes are placed at the top left of a canvas as large as the
    // largest frame; the rest of the canvas is transparent.
    void addFrame(const Image& frame);
    int frameCount() const;

    // Delay shown after frame index (0-based), in hundredths of a second (0 by default).
    Status setFrameDelay(int index, int hundredths);
    void setAllFrameDelays(int hundredths);
    // 0 repeats endlessly (the default); n plays the animation n times.
    void setLoopCount(int loops);

    // Writes every frame to path (atomically: temporary file, then rename). Nothing is written
    // before this call; dropping the document without it writes nothing.
    Status write(const std::string& path) const;

private:
    struct Frame {
        Image image;
        int delay = 0;
    };
    std::vector<Frame> frames_;
    int loops_ = 0;
};

} // namespace vx::imaging
