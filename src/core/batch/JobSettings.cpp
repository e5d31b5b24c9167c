/*
 * Builds the New-project and program-start settings, and decides single-document mode from the
 * format table.
 */
#include "core/batch/JobSettings.h"

#include "core/batch/OutputFormats.h"

namespace vx {

JobSettings JobSettings::newProject(const QString& defaultOutputFolder) {
    JobSettings s;
    s.txtOutputFolder = defaultOutputFolder;
    return s;
}

JobSettings JobSettings::programStart(const QString& defaultOutputFolder) {
    JobSettings s = newProject(defaultOutputFolder);
    s.chkNotify = true;
    return s;
}

bool JobSettings::singleDocument() const {
    const OutputFormat* format = outputFormat(cboPhotoFormat);
    // The format row's member pointer names which bool of these settings is its single-document
    // box. If the row has no box, or the position is outside the list, the result is false.
    return format && format->singleDocumentBox && this->*(format->singleDocumentBox);
}

} // namespace vx
