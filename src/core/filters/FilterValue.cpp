/*
 * Splits and joins a ";"-separated filter value and reads its fields by position as floored or
 * rounded numbers, TRUE/FALSE flags, on/off flags, colours and the nine anchor names. The number,
 * crop, boolean and colour readers return std::optional, so a caller can tell an unreadable field
 * from a real zero or false. The on/off and anchor readers never fail and fall back to off and
 * LeftTop. anchorNames and the Anchor enum share one order, which readAnchorField and anchorName
 * both depend on.
 */
#include "core/filters/FilterValue.h"

#include "core/common/Numbers.h"

#include <array>

namespace vx {

QStringList SplitFilterValue(const QString& value) {
    // QString::split keeps empty parts by default, so "a;;b" gives three fields and "" gives one
    // empty field.
    return value.split(u';');
}

QString JoinFilterValue(const QStringList& fields) {
    return fields.join(u';');
}

QString filterField(const QStringList& fields, int f) {
    // A negative or too-large position yields a null QString instead of reaching at(), which
    // asserts on a bad index.
    return f >= 0 && f < fields.size() ? fields.at(f) : QString();
}

std::optional<qint64> readNumberField(const QString& field) {
    return readFlooredNumber(field);
}

std::optional<qint64> readCropField(const QString& field) {
    return readRoundedNumber(field);
}

std::optional<bool> readBooleanField(const QString& field) {
    // Upper-casing first makes "True", "true" and "TRUE" equal, while "yes" or "1" give nothing.
    const QString upper = field.toUpper();
    if (upper == u"TRUE")
        return true;
    if (upper == u"FALSE")
        return false;
    return std::nullopt;
}

bool readOnOffField(const QString& field) {
    // The comparison is exact, so " 1" or "01" read as off.
    return field == u"1";
}

std::optional<RgbBytes> readColorField(const QString& field) {
    const auto value = readNumberField(field);
    if (!value)
        return std::nullopt;
    return SplitColor(*value);
}

// The order must match the Anchor enumerators, because index i is cast straight to Anchor(i) and
// back. The static local is built once, on first use.
static const std::array<QString, 9>& anchorNames() {
    static const std::array<QString, 9> names = {
        QStringLiteral("LeftTop"),   QStringLiteral("LeftCenter"),   QStringLiteral("LeftBottom"),
        QStringLiteral("CenterTop"), QStringLiteral("CenterCenter"), QStringLiteral("CenterBottom"),
        QStringLiteral("RightTop"),  QStringLiteral("RightCenter"),  QStringLiteral("RightBottom")};
    return names;
}

Anchor readAnchorField(const QString& field) {
    const auto& names = anchorNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == field)
            return static_cast<Anchor>(i);
    return Anchor::LeftTop;
}

QString anchorName(Anchor anchor) {
    // at() throws std::out_of_range for a value outside the nine enumerators rather than reading
    // past the array.
    return anchorNames().at(static_cast<size_t>(anchor));
}

} // namespace vx
