#include "core/batch/PhotoItem.h"

#include "core/common/PathParts.h"

namespace vx {

PhotoItem PhotoItem::fromPath(const QString& path) {
    return PhotoItem{FilePart(path, 1), getPhotoType(trackname(path)), QStringLiteral("0 %"), path};
}

} // namespace vx
