#pragma once

// The benchmarks' test photo: the imaging layer's sample scene with softened grain, so that it
// compresses about like a camera photo.

#include "platform/imaging/Effects.h"

#include <stdexcept>

inline vx::imaging::Image photoLike(int width, int height) {
    vx::imaging::Image photo = vx::imaging::makeSamplePhoto(width, height);
    if (!vx::imaging::noise(photo) || !vx::imaging::blur(photo))
        throw std::runtime_error("cannot draw the benchmark photo");
    return photo;
}
