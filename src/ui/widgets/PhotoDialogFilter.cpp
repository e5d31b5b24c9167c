/*
 * Builds the photo dialog's filter strings in two stages. setPhotoDialogFilter writes one
 * pipe-separated text from the photo formats table, and qtDialogFilters splits that text into
 * label and pattern pairs in Qt's form.
 */
#include "ui/widgets/PhotoDialogFilter.h"

#include "core/common/PhotoFormats.h"

namespace vx::ui {

QStringList qtDialogFilters(const QString& pipeSeparated) {
    const QStringList parts = pipeSeparated.split(QLatin1Char('|'));
    QStringList filters;
    // Walks the parts in label/pattern pairs, and a trailing label without patterns is dropped.
    // For example, "Pictures (old)|*.a; *.b" gives "Pictures (*.a *.b)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts.at(i).trimmed();
        QStringList patterns;
        for (const QString& p : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns.append(p.trimmed());
        // Qt reads the last parenthesised part as the patterns: replace the label's own.
        const qsizetype open = label.lastIndexOf(QLatin1Char('('));
        // open > 0 keeps a label that is entirely one parenthesised text, such as "(x)", as it is.
        if (open > 0 && label.endsWith(QLatin1Char(')')))
            label = label.left(open).trimmed();
        filters.append(QStringLiteral("%1 (%2)").arg(label, patterns.join(QLatin1Char(' '))));
    }
    return filters;
}

QStringList setPhotoDialogFilter() {
    // Built from the photo formats table, so the dialog offers exactly what the list accepts.
    QStringList common;
    for (const PhotoFormat& format : photoFormats()) {
        if (format.common)
            common.append(format.patterns().join(QStringLiteral("; ")));
    }
    // Patterns within one common format are joined by "; " and the formats by ";". qtDialogFilters
    // splits at ";" and trims, so both separators end up as single spaces.
    QString text = QStringLiteral("Common Photo Formats |") + common.join(u';');
    text += QStringLiteral("|All Files |*.*");
    for (const PhotoFormat& format : photoFormats()) {
        QStringList patterns = format.patterns();
        // Formats marked openPattern get a trailing "*" on each pattern, so a pattern "*.x"
        // becomes "*.x*".
        if (format.openPattern) {
            for (QString& p : patterns)
                p += u'*';
        }
        text += u'|' + format.label() + u'|' + patterns.join(QStringLiteral("; "));
    }
    return qtDialogFilters(text);
}

} // namespace vx::ui
