#pragma once

#include <QtGlobal>

namespace vx {

// Colours are stored as red + 256 * green + 65536 * blue.
struct RgbBytes {
    quint8 red = 0;
    quint8 green = 0;
    quint8 blue = 0;
    friend bool operator==(const RgbBytes&, const RgbBytes&) = default;
};

// The red, green and blue bytes of a colour value (each byte taken modulo 256).
RgbBytes SplitColor(qint64 color);

// The inverse of SplitColor.
qint64 JoinColor(RgbBytes rgb);

} // namespace vx
