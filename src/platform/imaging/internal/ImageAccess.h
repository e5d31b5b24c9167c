#pragma once

// Inside the imaging layer only: the libvips image behind an Image.

#include "platform/imaging/Image.h"

#include <string>
#include <vips/vips8>

namespace vx::imaging {

struct Image::Impl {
    vips::VImage image;
};

namespace detail {

struct ImageAccess {
    static const vips::VImage& vips(const Image& img) { return img.d->image; }
    static void set(Image& img, vips::VImage v) {
        img.d = std::make_shared<Image::Impl>(Image::Impl{std::move(v)});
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
