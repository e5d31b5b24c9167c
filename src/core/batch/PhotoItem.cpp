#include "core/batch/PhotoItem.h"

#include "core/common/PathParts.h"

#include <QDir>

namespace vx {

QString PhotoItem::name() const {
    return FilePart(Path, 1);
}

QString PhotoItem::format() const {
    return getPhotoType(trackname(Path));
}

QString PhotoItem::statusText() const {
    return status ? outcomeText(*status) : QStringLiteral("0 %");
}

QStringList folderFiles(const QString& folder, bool includeSubfolders) {
    const QDir dir(folder);
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    QStringList paths;
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
        paths.append(prefix + name);
    if (!includeSubfolders)
        return paths;
    for (const QString& name :
         dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name))
        paths.append(folderFiles(prefix + name, true));
    return paths;
}

} // namespace vx
