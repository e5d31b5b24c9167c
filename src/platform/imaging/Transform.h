#pragma once

// Geometry changes that alter the image's size or orientation.

#include "platform/imaging/Effects.h"
#include "platform/imaging/Image.h"
#include "platform/imaging/Result.h"

namespace vx::imaging {

// Keeps the rectangle; it must lie inside the image.
Status crop(Image& image, int left, int top, int width, int height);

// Rotates clockwise by the angle in degrees; the canvas grows to hold the whole turned picture,
// and the new corners are black (transparent when the image has alpha). Multiples of 90 are
// exact pixel moves.
Status rotate(Image& image, float degrees);

// Flip codes as the filters hand them over: 4 left to right (mirror), 6 top to bottom.
enum class RotateFlip { FlipLeftRight = 4, FlipTopBottom = 6 };
Status rotateFlip(Image& image, RotateFlip code);

// Adds a frame of the given width on all four sides in the given colour.
Status addBorder(Image& image, int width, Argb color);

} // namespace vx::imaging
