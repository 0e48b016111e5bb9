/*
 * Renders chart traces as tab-separated text, a header line and then one row per X value. The X
 * cell is a number, a time of day or a full time stamp, depending on the settings, and times
 * outside the supported range fall back to plain numbers.
 */
#include "terminal/chartview/ChartExport.h"

#include "formats/TimeStamp.h"

#include <cmath>

QString chartExportNumber(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    // Adding 0.0 turns a negative zero into 0; 15 digits hide binary noise, so 0.1 + 0.2 prints as
    // 0.3.
    return QString::number(value + 0.0, 'g', 15);
}

QString chartTimeOfDayText(double t)
{
    if (!std::isfinite(t) || t < 0 || t >= 1e9)
        return chartExportNumber(t);
    // 3725.5 gives h 1, m 2, s 5 and f 500, so 01:02:05.500; fractions of a millisecond are cut,
    // not rounded.
    const qint64 whole = qint64(t);
    const qint64 h = whole / 3600;
    const qint64 m = qint64(t - 3600.0 * h) / 60;
    const qint64 s = qint64(t - 3600.0 * h - 60.0 * m);
    const qint64 f = qint64(1000000000.0 * (t - std::floor(t))) / 1000000;
    auto last = [](const QString& text, int n) { return text.right(n); };
    return last(QStringLiteral("0") + QString::number(h), 2) + u':' + last(QStringLiteral("0") + QString::number(m), 2)
           + u':' + last(QStringLiteral("0") + QString::number(s), 2) + u'.'
           + last(QStringLiteral("00") + QString::number(f), 3);
}

QString chartExportText(const QString& xLabel, const QList<ChartExportTrace>& traces, const ChartExportSettings& s)
{
    if (traces.isEmpty())
        return QString();
    const bool stamps = s.timeStamps && s.xSource == 2;
    QString out = stamps ? QStringLiteral("Time Stamp") : xLabel;
    for (const ChartExportTrace& t : traces)
        if (t.visible)
            out += u'\t' + t.name;
    out += u'\n';

    // The first trace's X drives the rows even when that trace is hidden; a trace with fewer Y
    // values shows NaN in the remaining rows.
    const QList<double>& xs = traces.first().x;
    for (qsizetype i = 0; i < xs.size(); ++i) {
        const double x = xs.at(i);
        if (!stamps) {
            out += chartExportNumber(x);
        } else {
            const double t = s.scaleRatio == 1.0 ? x : x * s.scaleRatio;
            if (s.timeReference == 1)
                out += chartTimeOfDayText(t);
            else if (s.timeReference == 0 && s.runTime.isValid() && std::isfinite(t) && std::abs(t) < 1e12)
                out += timeStamp(0, s.dateFormat, s.runTime.addMSecs(qint64(t * 1000)));
            else if (s.timeReference == 0)
                out += chartExportNumber(t);
        }
        for (const ChartExportTrace& t : traces)
            if (t.visible)
                out += u'\t' + chartExportNumber(t.y.value(i, std::nan("")));
        // No line feed follows the last row.
        if (i + 1 < xs.size())
            out += u'\n';
    }
    return out;
}
