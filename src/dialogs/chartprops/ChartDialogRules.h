// ChartDialogRules: the value rules of the chart and trace property dialogs, kept apart from
// their widgets so they can be checked as tables: the time-scale rows and their ratios, the
// X-axis labels the data-source controls write, the data-column arrows, the text forms of
// limits and whole numbers, the rows of the trace pop-ups and the power-of-ten scaling.
//
//   ChartDialogRules::timeScaleRow(3600)          == 2   // "Hours"
//   ChartDialogRules::markerStyleRow(8)           == 0   // "None" comes first
//   ChartDialogRules::scaleText(-1)               == "0.1"
#pragma once

#include <QString>
#include <QStringList>

namespace ChartDialogRules {

// ---- Chart properties ----

// Seconds per X unit of the rows "Seconds", "Minutes", "Hours", "Days".
inline constexpr double kTimeScaleRatios[] = {1, 60, 3600, 86400};
inline constexpr int kTimeScaleRows = 4;
// The row a stored ratio selects (exact match); any other ratio shows row 0.
int timeScaleRow(double ratio);
// The ratio a row stands for; no row (or an unknown one) gives 1.
double timeScaleRatio(int row);
// The X-axis label of a time axis by the selected row: "Time (s)" ... "Time (d)", "Time".
QString timeAxisLabel(int row);
// The X-axis label of a data column (counted from 1): that trace's name, or "" when the
// column names no trace.
QString columnAxisLabel(qint64 column, const QStringList& traceNames);
// The column number the arrows write: up without limit, down not below 1.
qint64 columnUp(qint64 column);
qint64 columnDown(qint64 column);

// A limit as its field shows it: the shortest text that reads back as the same number.
QString limitText(double value);
// A limit field's number: its leading number, 0 for text that holds none ("", "-", ".").
double limitValue(const QString& text);
// A whole-number field's value, its leading number cut to an int.
int wholeNumber(const QString& text);

// ---- Trace properties ----

// Rows of the line-style, line-width and marker pop-ups, in row order.
QStringList lineStyleRows();
QStringList lineWidthRows();
QStringList markerStyleRows();
// The row that shows a stored value; a value the pop-up does not offer shows the fallback
// row ("Solid", "1" or "5" by side, "None").
int lineStyleRow(int style);
int lineWidthRow(int width);
int markerStyleRow(int marker);
// The value a selected row's text stands for; an unknown text gives the fallback value
// (0 solid, the text's number, 8 none).
int lineStyleFromText(const QString& text);
int lineWidthFromText(const QString& text);
int markerStyleFromText(const QString& text);

// The scaling exponent is held as a whole number within the range where 10 to its power is
// a finite, normal double.
inline constexpr int kMinExponent = -307;
inline constexpr int kMaxExponent = 308;
int clampedExponent(qint64 exponent);
// 10 to the power, as the scaling field shows it ("1", "100", "0.1", "1e+20").
QString scaleText(int exponent);

// ---- Both dialogs ----

// "Chart Properties (COM3)": the terminal's title without its unsaved mark.
QString dialogTitle(const QString& base, const QString& terminalTitle);

}  // namespace ChartDialogRules
