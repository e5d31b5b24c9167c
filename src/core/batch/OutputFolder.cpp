/*
 * Creates the output folder before a run, and finds the common source folder from which "Keep
 * subfolders" measures.
 */
#include "core/batch/OutputFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace vx {

bool createOutputFolder(const QString& folder, QString* reason) {
    // An empty path, or a folder that already exists, counts as success without touching the disk.
    if (folder.isEmpty() || QFileInfo(folder).isDir())
        return true;
    std::error_code ec;
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), ec);
    // Success is checked again as a folder. If no error code was set but the path is still not a
    // folder, the reason reads "not a folder".
    if (!ec && QFileInfo(folder).isDir())
        return true;
    if (reason) {
        const QString why =
            ec ? QString::fromLocal8Bit(ec.message()) : QStringLiteral("not a folder");
        *reason = QStringLiteral("cannot create the output folder %1: %2").arg(folder, why);
    }
    return false;
}

QString keptFoldersRoot(const QList<PhotoItem>& photos, const QString& alsoHolding) {
    QStringList folders;
    for (const PhotoItem& photo : photos)
        folders << QFileInfo(photo.sourcePath()).absolutePath();
    if (!alsoHolding.isEmpty())
        folders << QDir::cleanPath(QFileInfo(alsoHolding).absoluteFilePath());
    if (folders.isEmpty())
        return {};
    // Compared part by part, so "/a/bc" and "/a/b" share "/a", not "/a/b".
    QStringList common = folders.first().split(u'/');
    for (const QString& folder : folders) {
        const QStringList parts = folder.split(u'/');
        qsizetype same = 0;
        while (same < common.size() && same < parts.size() && common[same] == parts[same])
            ++same;
        // Keeps only the leading parts that every path so far has shared. For example, "/a/b/c"
        // and "/a/b/d" leave "", "a" and "b", which join to "/a/b".
        common.resize(same);
    }
    const QString root = common.join(u'/');
    // Paths that share only the empty part before the leading slash join to "", and that is
    // returned as "/".
    return root.isEmpty() ? QStringLiteral("/") : root;
}

} // namespace vx
