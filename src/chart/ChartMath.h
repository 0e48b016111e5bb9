// The few numeric rules every part of the chart engine shares: the one decimal logarithm
// (natural logarithm over that of 10, which the fits' floor and ceiling steps count on),
// truncation of a float to an integer that never sees a non-finite value, and rounding to
// the nearest whole number.
#pragma once

#include <QtGlobal>
#include <cmath>
#include <limits>

namespace ChartMath {

inline double Log10(double x) { return std::log(x) / std::log(10.0); }

// Toward zero; a value that is not finite or lies beyond the 64-bit range gives the most
// negative 64-bit integer.
inline qint64 truncToInt64(double v)
{
    if (!std::isfinite(v) || v >= 9.2e18 || v <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(v);
}

// Toward zero, kept as a double (non-finite values pass through unchanged).
inline double towardZero(double v) { return std::trunc(v); }

// The nearest whole number, halves away from zero.
inline double nearest(double v) { return std::round(v); }

}  // namespace ChartMath
