/*
 * Splits paths into folder, file name and extension using the platform's separators. The functions
 * scan the text only and never touch the disk.
 */
#include "core/common/PathParts.h"

namespace vx {

bool isPathSeparator(QChar c) {
#ifdef Q_OS_WIN
    return c == u'\\' || c == u'/';
#else
    return c == u'/';
#endif
}

QString pathSeparator() {
#ifdef Q_OS_WIN
    return QStringLiteral("\\");
#else
    return QStringLiteral("/");
#endif
}

qsizetype lastSeparator(const QString& path) {
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (isPathSeparator(path.at(i)))
            return i;
    }
    return -1;
}

QString GetFileName(const QString& path) {
    const qsizetype sep = lastSeparator(path);
    // With no separator there is no file name here, unlike FilePart part 2, which then takes the
    // whole path.
    return sep < 0 ? QString() : path.mid(sep + 1);
}

QString trackname(const QString& path) { return GetFileName(path); }

QString FilePart(const QString& FullPath, int WhichPart) {
    const qsizetype sep = lastSeparator(FullPath);
    const QString fileName = sep < 0 ? FullPath : FullPath.mid(sep + 1);
    switch (WhichPart) {
    case 0: {
        // The dot is sought in the whole path, not only in the file name.
        const qsizetype dot = FullPath.lastIndexOf(u'.');
        return dot < 0 ? QString() : FullPath.mid(dot + 1);
    }
    case 1: {
        // The first dot of the name is used: "photo.tar.gz" gives "photo".
        const qsizetype dot = fileName.indexOf(u'.');
        return dot < 0 ? fileName : fileName.left(dot);
    }
    case 2:
        return fileName;
    case 3: {
        // A path that ends with a separator has no file name, so it comes back whole rather than
        // having an empty text removed.
        if (fileName.isEmpty())
            return FullPath;
        QString rest = FullPath;
        return rest.remove(fileName);
    }
    default:
        return QString();
    }
}

QString GetOutputPath(const QString& sFile) {
    const qsizetype sep = lastSeparator(sFile);
    // The separator is kept: "/a/b.jpg" gives "/a/".
    return sep < 0 ? sFile : sFile.left(sep + 1);
}

QString getPhotoType(const QString& strPhotoFile) {
    const qsizetype dot = strPhotoFile.lastIndexOf(u'.');
    if (dot < 0)
        return QString();
    return strPhotoFile.mid(dot + 1).trimmed().toUpper();
}

QString getCustomExtension(const QString& strPhotoFile) {
    const qsizetype dot = strPhotoFile.lastIndexOf(u'.');
    if (dot < 0)
        return QString();
    return strPhotoFile.mid(dot + 1).trimmed();
}

} // namespace vx
