/*
 * Converts between what the chart and trace dialogs show and what the settings store, using plain
 * values and no widgets. Small tables pair pop-up texts with stored numbers, and three templates
 * search them by row, value or text, with a fallback when nothing matches. Number texts go through
 * SettingsValues, and results are bounded before they are narrowed to int. The functions keep no
 * state, so they can be called in any order.
 */
#include "dialogs/chartprops/ChartDialogRules.h"

#include "formats/SettingsValues.h"

#include <cmath>
#include <limits>

namespace ChartDialogRules {

namespace {

// A pop-up row: its text and the stored value it stands for.
struct ChartPopupRow {
    const char* text;
    int value;
};

const ChartPopupRow kLineStyleRows[] = {{"Solid", 0}, {"Dotted", 1}, {"Dash-Dot", 2}, {"Dashed", 3}, {"None", 4}};
// Row order differs from value order: "None" comes first with value 8, so "Circle" is row 2 but is
// stored as 1.
const ChartPopupRow kMarkerRows[] = {{"None", 8},   {"Point", 0},  {"Circle", 1},  {"X", 2},       {"Plus", 3},
                                     {"Star", 4},   {"Square", 5}, {"Diamond", 6}, {"Triangle", 7}};
constexpr int kMaxLineWidth = 5;

template <size_t N>
QStringList chartPopupTexts(const ChartPopupRow (&rows)[N])
{
    QStringList texts;
    for (const ChartPopupRow& r : rows)
        texts << QString::fromLatin1(r.text);
    return texts;
}

template <size_t N>
int chartPopupRowOf(const ChartPopupRow (&rows)[N], int value, int fallbackRow)
{
    for (size_t i = 0; i < N; ++i)
        if (rows[i].value == value)
            return int(i);
    return fallbackRow;
}

template <size_t N>
int chartPopupValueOf(const ChartPopupRow (&rows)[N], const QString& text, int fallbackValue)
{
    for (const ChartPopupRow& r : rows)
        if (text == QLatin1String(r.text))
            return r.value;
    return fallbackValue;
}

}  // namespace

// ---- Chart properties ----

int timeScaleRow(double ratio)
{
    // Exact comparison works because the ratios are whole numbers that a double holds exactly.
    for (int row = 0; row < kTimeScaleRows; ++row)
        if (kTimeScaleRatios[row] == ratio)
            return row;
    return 0;
}

double timeScaleRatio(int row)
{
    return row >= 0 && row < kTimeScaleRows ? kTimeScaleRatios[row] : 1.0;
}

QString timeAxisLabel(int row)
{
    static const char* const units[] = {"s", "m", "h", "d"};
    // A pop-up without a selection reports -1 and gets the label without a unit. The units run
    // parallel to kTimeScaleRatios.
    if (row < 0 || row >= kTimeScaleRows)
        return QStringLiteral("Time");
    return QStringLiteral("Time (%1)").arg(QLatin1String(units[row]));
}

QString columnAxisLabel(qint64 column, const QStringList& traceNames)
{
    // Columns count from 1 and the list from 0: with two names, column 2 gives the second, and 0
    // or 3 gives an empty text.
    return column >= 1 && column <= traceNames.size() ? traceNames.at(qsizetype(column - 1)) : QString();
}

qint64 columnUp(qint64 column)
{
    // Stops at the largest int, since wholeNumber() cuts the stored column to that range.
    return column < std::numeric_limits<int>::max() ? column + 1 : column;
}

qint64 columnDown(qint64 column)
{
    return column - 1 < 1 ? 1 : column - 1;
}

QString limitText(double value)
{
    return SettingsValues::realToText(value);
}

double limitValue(const QString& text)
{
    return SettingsValues::readNumber(text);
}

int wholeNumber(const QString& text)
{
    const qint64 n = SettingsValues::readInteger(text);
    // Bounded while still 64 bits wide: 3000000000 becomes 2147483647 instead of wrapping to a
    // negative number.
    return int(qBound(qint64(std::numeric_limits<int>::min()), n, qint64(std::numeric_limits<int>::max())));
}

// ---- Trace properties ----

QStringList lineStyleRows()
{
    return chartPopupTexts(kLineStyleRows);
}

QStringList lineWidthRows()
{
    QStringList rows;
    for (int w = 1; w <= kMaxLineWidth; ++w)
        rows << QString::number(w);
    return rows;
}

QStringList markerStyleRows()
{
    return chartPopupTexts(kMarkerRows);
}

int lineStyleRow(int style)
{
    return chartPopupRowOf(kLineStyleRows, style, 0);
}

int lineWidthRow(int width)
{
    // Width 3 is row 2; 0 and below show row 0, and 9 shows row 4.
    return qBound(0, width < 1 ? 0 : width - 1, kMaxLineWidth - 1);
}

int markerStyleRow(int marker)
{
    return chartPopupRowOf(kMarkerRows, marker, 0);
}

int lineStyleFromText(const QString& text)
{
    return chartPopupValueOf(kLineStyleRows, text, 0);
}

int lineWidthFromText(const QString& text)
{
    return wholeNumber(text);
}

int markerStyleFromText(const QString& text)
{
    return chartPopupValueOf(kMarkerRows, text, 8);
}

int clampedExponent(qint64 exponent)
{
    return int(qBound(qint64(kMinExponent), exponent, qint64(kMaxExponent)));
}

QString scaleText(int exponent)
{
    return SettingsValues::realToText(std::pow(10.0, clampedExponent(exponent)));
}

// ---- Both dialogs ----

QString dialogTitle(const QString& base, const QString& terminalTitle)
{
    QString name = terminalTitle;
    // Removed before trimming, so "COM3 *" leaves no space before the bracket.
    name.remove(QLatin1Char('*'));
    return base + QStringLiteral(" (") + name.trimmed() + QLatin1Char(')');
}

}  // namespace ChartDialogRules
