#pragma once

#include <QString>
#include <optional>

namespace vx {

// Numbers read from texts (filter fields, size boxes, counters) are floored; crop fields are
// rounded. Computed positions and sizes round to the nearest integer, exact halves to even.

// The decimal text as a number ("12", " -3.7 ", "1e3"); nothing when it is not a finite number.
std::optional<double> parseDecimal(const QString& text);

// floor(parseDecimal(text)); nothing when the text holds no number or it does not fit in 64 bits.
std::optional<qint64> readFlooredNumber(const QString& text);

// parseDecimal(text) rounded to the nearest integer, halves to even.
std::optional<qint64> readRoundedNumber(const QString& text);

// Nearest integer with exact halves to the even neighbour: 2.5 -> 2, 3.5 -> 4, -0.5 -> 0.
qint64 roundHalfEven(double value);

// The whole-number part of a text, as a 32-bit counter or size box reads it: leading digits
// after optional blanks and sign; 0 when there are none. Saturates at the int range.
qint64 wholeNumberPart(const QString& text);

} // namespace vx
