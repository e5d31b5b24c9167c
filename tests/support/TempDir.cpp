/*
 * Builds a relative path of 59-character folders plus 'x' filler and suffix, so folder, separator
 * and path total exactly total characters.
 */
#include "support/TempDir.h"

namespace vx::test {

QString relativePathOfLength(const QString& folder, int total, const QString& suffix) {
    qsizetype left = total - folder.size() - 1; // after folder and its separator
    QString relative;
    while (left - suffix.size() > 60) {
        relative += QString(59, u'f') + u'/';
        left -= 60;
    }
    return relative + QString(left - suffix.size(), u'x') + suffix;
}

} // namespace vx::test
