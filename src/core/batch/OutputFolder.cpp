#include "core/batch/OutputFolder.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace vx {

bool createOutputFolder(const QString& folder, QString* reason) {
    if (folder.isEmpty() || QFileInfo(folder).isDir())
        return true;
    std::error_code ec;
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), ec);
    if (!ec && QFileInfo(folder).isDir())
        return true;
    if (reason) {
        const QString why =
            ec ? QString::fromLocal8Bit(ec.message()) : QStringLiteral("not a folder");
        *reason = QStringLiteral("cannot create the output folder %1: %2").arg(folder, why);
    }
    return false;
}

} // namespace vx
