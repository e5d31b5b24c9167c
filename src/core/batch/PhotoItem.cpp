#include "core/batch/PhotoItem.h"

#include "core/common/PathParts.h"

namespace vx {

PhotoItem PhotoItem::fromPath(const QString& path) {
    return PhotoItem{FilePart(path, 1), getPhotoType(trackname(path)), QStringLiteral("0 %"), path};
}

QString PhotoItem::sourcePath() const {
    return withoutLeadingBlanks(Path);
}

QString withoutLeadingBlanks(const QString& cell) {
    qsizetype i = 0;
    while (i < cell.size() && cell.at(i) == u' ')
        ++i;
    return cell.mid(i);
}

} // namespace vx
