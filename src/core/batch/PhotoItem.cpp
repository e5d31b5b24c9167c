#include "core/batch/PhotoItem.h"

#include "core/common/PathParts.h"

#include <QDir>

namespace vx {

PhotoItem PhotoItem::fromPath(const QString& path) {
    return PhotoItem{FilePart(path, 1), getPhotoType(trackname(path)), std::nullopt, path};
}

QString PhotoItem::statusText() const {
    return status ? outcomeText(*status) : QStringLiteral("0 %");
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
