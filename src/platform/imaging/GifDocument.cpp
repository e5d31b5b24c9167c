#include "platform/imaging/GifDocument.h"

#include "platform/imaging/AtomicFile.h"
#include "platform/imaging/internal/ImageAccess.h"
#include "platform/imaging/internal/VipsCall.h"
#include "platform/imaging/internal/WriteSupport.h"

#include <algorithm>

namespace vx::imaging {

using detail::ImageAccess;

GifDocument::GifDocument() = default;
GifDocument::GifDocument(const Image& firstFrame) {
    addFrame(firstFrame);
}
GifDocument::~GifDocument() = default;
GifDocument::GifDocument(GifDocument&&) noexcept = default;
GifDocument& GifDocument::operator=(GifDocument&&) noexcept = default;

void GifDocument::addFrame(const Image& frame) {
    frames_.push_back({frame, 0});
}

int GifDocument::frameCount() const {
    return static_cast<int>(frames_.size());
}

Status GifDocument::setFrameDelay(int index, int hundredths) {
    if (index < 0 || index >= frameCount())
        return Status::failure("GIF document: there is no frame " + std::to_string(index + 1));
    frames_[size_t(index)].delay = std::max(0, hundredths);
    return {};
}

void GifDocument::setAllFrameDelays(int hundredths) {
    for (Frame& f : frames_)
        f.delay = std::max(0, hundredths);
}

void GifDocument::setLoopCount(int loops) {
    loops_ = std::max(0, loops);
}

Status GifDocument::write(const std::string& path) const {
    const detail::VipsCall call;
    if (frames_.empty())
        return detail::failure(path, "GIF encoder", "the document has no frames");
    for (const Frame& f : frames_)
        if (f.image.isNull())
            return detail::failure(path, "GIF encoder", "a frame has no image");
    detail::ensureVipsStarted();
    auto file = AtomicFile::create(path);
    if (!file)
        return file.status();
    try {
        int width = 0;
        int height = 0;
        for (const Frame& f : frames_) {
            width = std::max(width, f.image.width());
            height = std::max(height, f.image.height());
        }
        std::vector<vips::VImage> strip;
        std::vector<int> delays; // libvips takes milliseconds
        for (const Frame& f : frames_) {
            vips::VImage frame = detail::toSrgb8(ImageAccess::vips(f.image), true);
            if (frame.width() != width || frame.height() != height)
                frame = frame.embed(0, 0, width, height,
                                    vips::VImage::option()->set("extend", VIPS_EXTEND_BLACK));
            strip.push_back(frame);
            delays.push_back(f.delay * 10);
        }
        vips::VImage all = vips::VImage::arrayjoin(strip, vips::VImage::option()->set("across", 1));
        all = all.copy();
        all.set("page-height", height);
        all.set("delay", delays);
        all.set("loop", loops_);
        vips::VTarget target = vips::VTarget::new_to_descriptor(file->descriptor());
        all.gifsave_target(target, vips::VImage::option()
                                       ->set("effort", detail::kGifEffort)
                                       ->set("dither", detail::kGifDither));
    } catch (const vips::VError& e) {
        return detail::vipsFailure(path, "GIF encoder", e);
    }
    return file->commit();
}

} // namespace vx::imaging
