#include "core/batch/JobSettings.h"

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
    return (cboPhotoFormat == 8 && chkTIFFSingle) || (cboPhotoFormat == 5 && chkPDFSingle) ||
           (cboPhotoFormat == 1 && chkGIFSingle);
}

} // namespace vx
