/*
 * Turns texts into numbers, refusing values that are not finite or do not fit in 64 bits, and
 * rounds doubles half to even. The readers go through parseDecimal and then floor or round.
 */
#include "core/common/Numbers.h"

#include <cmath>
#include <limits>

namespace vx {

std::optional<double> parseDecimal(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

static std::optional<qint64> toInt64(double value) {
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    // The range test is negated so that NaN, which fails every comparison, is refused too.
    if (!(value > -limit && value < limit))
        return std::nullopt;
    return static_cast<qint64>(value);
}

std::optional<qint64> readFlooredNumber(const QString& text) {
    const auto value = parseDecimal(text);
    if (!value)
        return std::nullopt;
    return toInt64(std::floor(*value));
}

std::optional<qint64> readRoundedNumber(const QString& text) {
    const auto value = parseDecimal(text);
    if (!value)
        return std::nullopt;
    // The range is checked on std::round's result before roundHalfEven converts, so an
    // out-of-range value never reaches its unchecked cast.
    if (!toInt64(std::round(*value)))
        return std::nullopt;
    return roundHalfEven(*value);
}

qint64 roundHalfEven(double value) {
    // Example: 2.5 rounds to 3, which is odd, so 3 - 1 = 2; -2.5 rounds to -3, giving -3 + 1 = -2;
    // 3.5 rounds to 4, which is even and kept.
    const double r = std::round(value);
    // std::round sends halves away from zero; pull exact halves back to the even neighbour.
    if (std::fabs(value - std::trunc(value)) == 0.5 && std::fmod(r, 2.0) != 0.0)
        return static_cast<qint64>(r - std::copysign(1.0, value));
    return static_cast<qint64>(r);
}

qint64 wholeNumberPart(const QString& text) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == u'-' || t.at(i) == u'+')) {
        negative = t.at(i) == u'-';
        ++i;
    }
    qint64 value = 0;
    constexpr qint64 cap = std::numeric_limits<qint32>::max();
    for (; i < t.size() && t.at(i).isDigit(); ++i) {
        value = value * 10 + t.at(i).digitValue();
        // Saturates at 2147483647, so a long run of digits stops there; with a minus sign the
        // result is -2147483647.
        if (value > cap) {
            value = cap;
            break;
        }
    }
    return negative ? -value : value;
}

} // namespace vx
