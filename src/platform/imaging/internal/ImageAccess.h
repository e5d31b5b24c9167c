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
};

// Starts libvips once per process (thread-safe); later calls return at once.
void ensureVipsStarted();

} // namespace detail
} // namespace vx::imaging
