/*
 * Supplies the stamp editors' font choices: a fixed list of point sizes built once, the installed
 * font families fetched anew on each call, and the position in that family list to preselect for
 * Arial.
 */
#include "core/filters/FontLists.h"

#include "platform/imaging/Fonts.h"

namespace vx {

const QStringList& fontSizeList() {
    // kFontSizePositionRange (0 to 16) and kDefaultFontSizePosition index into this list, so
    // adding or removing an entry shifts both.
    static const QStringList sizes = {
        QStringLiteral("8"),  QStringLiteral("9"),  QStringLiteral("10"), QStringLiteral("11"),
        QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
        QStringLiteral("20"), QStringLiteral("22"), QStringLiteral("24"), QStringLiteral("26"),
        QStringLiteral("28"), QStringLiteral("36"), QStringLiteral("48"), QStringLiteral("72"),
        QStringLiteral("96")};
    return sizes;
}

QStringList fontNameList() {
    QStringList names;
    // The list is rebuilt on every call, so a font installed while the program runs shows up the
    // next time.
    for (const std::string& family : imaging::installedFontFamilies())
        names.append(QString::fromStdString(family));
    return names;
}

int arialPosition(const QStringList& fontNames) {
    // lastIndexOf means that when "Arial" appears twice, the later entry wins.
    const int arial = static_cast<int>(fontNames.lastIndexOf(QStringLiteral("Arial")));
    if (arial >= 0)
        return arial;
    const QString standIn = QString::fromStdString(imaging::arialStandIn());
    const int position = standIn.isEmpty() ? -1 : static_cast<int>(fontNames.lastIndexOf(standIn));
    return position >= 0 ? position : 0;
}

} // namespace vx
