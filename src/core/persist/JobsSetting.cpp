#include "core/persist/JobsSetting.h"

#include "core/persist/AppFolders.h"

#include <QRegularExpression>

#include <algorithm>
#include <thread>

namespace vx {

namespace {

const QString jobsSection = QStringLiteral("Batch");
const QString jobsKey = QStringLiteral("Jobs");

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

int readJobsSetting(const QString& settingsFolder) {
    return jobsFromText(ReadSetting(settingsFolder, jobsSection, jobsKey));
}

bool writeJobsSetting(const QString& settingsFolder, int jobs, QString* error) {
    if (jobs <= jobsAutomatic)
        return DeleteSetting(settingsFolder, jobsSection, jobsKey, error);
    return WriteSetting(settingsFolder, jobsSection, jobsKey,
                        QString::number(std::min(jobs, jobsMaximum)), error);
}

int processorCores() {
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

} // namespace vx
