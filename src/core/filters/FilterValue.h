#pragma once

#include "core/common/Color.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace vx {

// A FilterValue is one text of fields separated by ";" (no quoting, no escape; an empty field
// still counts). Readers take fields by position; a field beyond the end reads as "".

QStringList SplitFilterValue(const QString& value);
QString JoinFilterValue(const QStringList& fields);

// Field f of the list, or "" when there are fewer fields.
QString filterField(const QStringList& fields, int f);

// The field as a decimal number, floored; nothing when it holds no number.
std::optional<qint64> readNumberField(const QString& field);
// The field as a decimal number rounded to the nearest integer (crop fields); nothing when it
// holds no number.
std::optional<qint64> readCropField(const QString& field);
// "TRUE" / "FALSE" in any letter case; nothing for any other text.
std::optional<bool> readBooleanField(const QString& field);
// On/off fields: "1" is on, anything else off.
bool readOnOffField(const QString& field);
// The colour's red, green and blue bytes; nothing when the field holds no number.
std::optional<RgbBytes> readColorField(const QString& field);

// The nine anchors: first word the horizontal place, second the vertical one.
enum class Anchor {
    LeftTop,
    LeftCenter,
    LeftBottom,
    CenterTop,
    CenterCenter,
    CenterBottom,
    RightTop,
    RightCenter,
    RightBottom,
};
// Exact, case-sensitive match with one of the nine names; anything else is LeftTop.
Anchor readAnchorField(const QString& field);
QString anchorName(Anchor anchor);

} // namespace vx
