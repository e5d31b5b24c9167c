#include "core/persist/JobsSetting.h"

#include "core/persist/AppFolders.h"
#include "core/persist/IniDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <thread>

namespace vx {

namespace {

const QString jobsSection = QStringLiteral("Batch");
const QString jobsKey = QStringLiteral("Jobs");

// Whether folder/settings.ini has the key at all: an empty value or "0" there is a choice too.
bool hasJobsKey(const QString& folder) {
    if (folder.isEmpty())
        return false;
    const QString path = QDir(folder).filePath(QStringLiteral("settings.ini"));
    if (!QFileInfo(path).isFile()) // not a folder or a pipe that would block the read
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return IniDocument::parse(file.readAll()).hasKey(jobsSection, jobsKey);
}

} // namespace

int jobsFromText(const QString& text) {
    static const QRegularExpression wholeNumber(QStringLiteral("^\\+?([0-9]+)$"));
    const QRegularExpressionMatch match = wholeNumber.match(text.trimmed());
    if (!match.hasMatch())
        return jobsAutomatic;
    // Digits only from here: a number too long for any integer type is simply a large one.
    QString digits = match.captured(1);
    while (digits.size() > 1 && digits.front() == u'0')
        digits.remove(0, 1);
    if (digits.size() > 4)
        return jobsMaximum;
    const int jobs = digits.toInt();
    return jobs == 0 ? jobsAutomatic : std::min(jobs, jobsMaximum);
}

int readJobsSetting(const QString& userFolder, const QString& dataFolder) {
    const QString& folder = hasJobsKey(userFolder) ? userFolder : dataFolder;
    if (folder.isEmpty())
        return jobsAutomatic;
    return jobsFromText(ReadSetting(folder, jobsSection, jobsKey));
}

bool writeJobsSetting(const QString& userFolder, int jobs, QString* error) {
    if (userFolder.isEmpty()) {
        if (error)
            *error = QStringLiteral("there is no folder for the user's settings");
        return false;
    }
    if (!QDir().mkpath(userFolder)) {
        if (error)
            *error = QStringLiteral("the folder cannot be created");
        return false;
    }
    return WriteSetting(userFolder, jobsSection, jobsKey,
                        QString::number(std::clamp(jobs, jobsAutomatic, jobsMaximum)), error);
}

int processorCores() {
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

} // namespace vx
