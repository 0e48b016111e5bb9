#include "formats/LeadingNumber.h"

#include <cmath>
#include <limits>

namespace {
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
}

double leadingNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    // Digits on both sides of the point are counted together, so ".5" and "5." are numbers, while
    // "-." gives 0.
    qsizetype digits = 0;
    while (i < n && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    // An exponent counts only when digits follow it ("2e" is the number 2).
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        if (j < n && isDigit(text[j])) {
            while (j < n && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    bool ok = false;
    const double value = text.mid(start, i - start).toString().toDouble(&ok);
    // An exponent too large fails with an infinity, which is kept so that truncatedInteger can
    // saturate it.
    return ok || std::isinf(value) ? value : 0.0;
}

qint64 truncatedInteger(double value)
{
    if (std::isnan(value))
        return 0;
    // Both limits are tested before the cast, which is undefined for a double out of range.
    constexpr double limit = 9223372036854775807.0;  // 2^63, just past qint64's maximum
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value <= -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(std::trunc(value));
}
