#include "core/common/FileIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace vx {

namespace {

// The canonical path of a file that need not exist: its nearest existing folder resolved
// (symlinks, "." and ".."), the names below that folder appended as written.
QString canonicalOf(const QString& path) {
    QString rest;
    QString at = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (true) {
        const QString canonical = QFileInfo(at).canonicalFilePath();
        if (!canonical.isEmpty())
            return rest.isEmpty() ? canonical : QDir::cleanPath(canonical + u'/' + rest);
        const qsizetype slash = at.lastIndexOf(u'/');
        if (slash < 0)
            return at; // nothing of it exists (a name without a root)
        const QString name = at.mid(slash + 1);
        rest = rest.isEmpty() ? name : name + u'/' + rest;
        at = slash == 0 ? QStringLiteral("/") : at.left(slash);
    }
}

} // namespace

FileIdentity FileIdentity::of(const QString& path) {
    FileIdentity id;
    if (path.isEmpty())
        return id;
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        id.exists_ = true;
        id.key_ = QStringLiteral("inode:%1:%2")
                      .arg(static_cast<quint64>(st.st_dev))
                      .arg(static_cast<quint64>(st.st_ino));
        return id;
    }
#endif
    id.exists_ = QFileInfo::exists(path);
    id.key_ = QStringLiteral("path:") + canonicalOf(path);
    return id;
}

bool sameFile(const QString& a, const QString& b) {
    return FileIdentity::of(a) == FileIdentity::of(b);
}

} // namespace vx
