#pragma once

// Text and image drawing onto an image.

#include "platform/imaging/Effects.h"
#include "platform/imaging/Image.h"
#include "platform/imaging/Result.h"

#include <string>

namespace vx::imaging {

// Font style codes: 0 regular, 1 bold, 2 italic, 3 bold italic; other codes draw regular.
// Font sizes are points at 96 dots per inch (a size of 12 is 16 pixels), as on a desktop
// screen. A family that is not installed falls back to fontconfig's substitute.
struct TextSize {
    double width = 0;
    double height = 0;
};

// The size of the box the text occupies when drawn (its logical extent: a line's full height,
// so "a" and "g" measure the same height). An empty text measures 0 x 0.
TextSize measureText(const std::string& text, const std::string& fontName, int size, int style);
double textWidth(const std::string& text, const std::string& fontName, int size, int style);
double textHeight(const std::string& text, const std::string& fontName, int size, int style);

// Draws the glyphs of the text with the box's top-left corner at (x, y); parts outside the
// image are clipped. Without anti-aliasing every pixel is either the colour or untouched.
Status drawText(Image& image, const std::string& text, int x, int y, int size, int style,
                Argb color, const std::string& fontName, bool antiAlias);

// Draws the overlay scaled to width x height with its top-left corner at (x, y), blended by
// the overlay's alpha (opaque when it has none); parts outside the image are clipped.
Status drawImage(Image& image, const Image& overlay, int x, int y, int width, int height);

} // namespace vx::imaging
