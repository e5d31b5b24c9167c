#pragma once

#include "platform/imaging/EffectRange.h"

#include <QStringList>

namespace vx {

// The font-size list of the stamp editors: "8" to "96", 17 entries; "10" (position 2) is the
// default.
const QStringList& fontSizeList();
constexpr int kDefaultFontSizePosition = 2;
// The positions in that list a stamp's value may name.
inline constexpr imaging::EffectRange kFontSizePositionRange{0, 16};

// The installed font families in fontconfig's order (sorted, each once).
QStringList fontNameList();

// The position of the last entry that is exactly "Arial"; when there is none, the position of
// the family fontconfig draws in its place; 0 when neither is in the list.
int arialPosition(const QStringList& fontNames);

} // namespace vx
