#include "core/common/Color.h"

namespace vx {

static quint8 byteOf(qint64 value) {
    // Modulo that stays in 0..255 for negative values too.
    return static_cast<quint8>(((value % 256) + 256) % 256);
}

RgbBytes SplitColor(qint64 color) {
    return {byteOf(color), byteOf(color / 256), byteOf(color / 65536)};
}

qint64 JoinColor(RgbBytes rgb) { return rgb.red + 256 * rgb.green + 65536 * qint64(rgb.blue); }

} // namespace vx
