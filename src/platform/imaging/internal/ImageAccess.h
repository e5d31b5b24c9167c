#pragma once

// Inside the imaging layer only: the libvips image behind an Image.

#include "platform/imaging/Image.h"

#include <string>
#include <vips/vips8>

namespace vx::imaging {

struct Image::Impl {
    vips::VImage image;
    // Set by the loader when it decoded the picture reduced; 0 otherwise.
    int sourceWidth = 0;
    int sourceHeight = 0;
    // The picture was made for this image alone, outside libvips' operation cache (which hands
    // an operation's result to whoever asks for the same operation again): while nothing else
    // holds it either, its header may change in place.
    bool ownHeader = false;
};

namespace detail {

struct ImageAccess {
    static const vips::VImage& vips(const Image& img) { return img.d->image; }
    static void set(Image& img, vips::VImage v) {
        img.d = std::make_shared<Image::Impl>(Image::Impl{std::move(v)});
    }
    static void setSourceSize(Image& img, int width, int height) {
        img.d->sourceWidth = width;
        img.d->sourceHeight = height;
    }
    static Image wrap(vips::VImage v) {
        Image img;
        set(img, std::move(v));
        return img;
    }
    // The picture of `img`, ready to have its header (resolution, metadata fields) changed:
    // the picture itself when it is img's alone, otherwise a header copy that then is. The
    // result counts as an image made from the one before (no source size). Throws
    // vips::VError.
    static vips::VImage& editable(Image& img);
};

// A picture with the pixels of `in` and a header of its own, made outside the operation cache.
// Throws vips::VError.
vips::VImage headerCopy(const vips::VImage& in);

// Starts libvips once per process (thread-safe); later calls return at once.
void ensureVipsStarted();

} // namespace detail
} // namespace vx::imaging
