// ChartParser: received text to chart data. Every line of the text gives, when it holds
// numbers, one row of values and an X value: the row number, one of its own numbers, or
// the seconds of its time stamp (elapsed since the window's first connection, or since
// midnight). Fields are separated by blanks, commas and TABs; text around a number is
// cut off ("U=-4.5V" gives 4.5, "12 V 3" gives 12 and 3); a field without digits is no
// field. Values are scaled by the stored exponent of their column while the stored trace
// settings cover every column seen so far.
//
// The result is bounded: at most kMaxColumns columns and kMaxCells values, and lines of at
// most kMaxLineBytes (without the line end); a line beyond any is dropped and the result
// says so. Values that are not finite never come out.
//
//   ChartParseSettings s; s.xSource = 1; s.xColumn = 2;
//   const ChartParse p = parseChartText(bufferBytes, s);   // p.x, p.columns[c][row]
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <functional>

struct ChartParseSettings {
    int xSource = 0;       // 0 row number, 1 a data column, 2 time stamps
    int xColumn = 1;       // with source 1: the column, counted from 1
    QString separator = QStringLiteral(" --> ");  // with source 2: stamp and data
    int timeReference = 0;    // 0 seconds since runTime, 1 seconds since midnight
    double scaleRatio = 1.0;  // time X values are divided by it
    bool restrictCount = false;
    int requiredCount = 1;    // with restrictCount: the fields a line must have
    qint64 bufferSize = 0;    // a text of exactly this size lost its first line's start
    QList<int> exponents;     // stored scale exponent of each column
    QDateTime now;            // today, for stamps that carry no date
    QDateTime runTime;        // the window's first connection; invalid: the first stamp
    QLocale locale;
};

struct ChartParse {
    QList<QList<double>> columns;  // columns[c][row]; shorter lines fill with 0
    QList<double> x;               // one per row
    qsizetype rows = 0;
    int columnCount = 1;           // at least 1
    int linesDropped = 0;          // for the bounds (not for bad lines)
};

namespace ChartParser {

inline constexpr int kMaxColumns = 1000;
inline constexpr qsizetype kMaxCells = 4'000'000;
// Room for kMaxColumns numbers at full precision (24 characters), each with a label of 40.
inline constexpr qsizetype kMaxLineBytes = 64 << 10;

// The whole text is a decimal number (sign, digits, point, exponent) of finite value.
bool readsAsNumber(QByteArrayView field, double* value = nullptr);
// A field cleaned of the text around its number; false when none is left.
bool cleanField(QByteArrayView field, double* value);
// The numeric fields of a line's data text, in order.
QList<double> lineFields(QByteArrayView data);
void lineFields(QByteArrayView data, QList<double>& values);

}  // namespace ChartParser

// Everything a refresh keeps for the next one: the result (its memory is used again) and
// where the text's last line began, with the parse's state there. A stream parse also keeps
// each row's line start (a stream position) and field count, so rows whose lines the
// buffer dropped can leave from the front.
struct ChartParseCache {
    ChartParse result;
    ChartParseSettings settings;
    QByteArray text;
    bool valid = false;
    qsizetype resumeAt = 0;
    qsizetype rowsAt = 0;
    int columnsAt = 1;
    int droppedAt = 0;
    double baseAt = 0;
    bool baseKnownAt = false;
    // The stream parse.
    bool streamValid = false;
    quint64 sourceId = 0;
    qint64 resumePos = 0;         // stream position of the first line not yet parsed for good
    QList<qint64> rowStarts;      // per row: stream position of its line
    QList<int> rowWidths;         // per row: its numbers
    QList<bool> rowXCopied;       // per row: its stamp failed, X repeats the row before
    // A line longer than kMaxLineBytes at resumePos: no line end lies before longScannedTo.
    qint64 longLineAt = -1;
    qint64 longScannedTo = 0;
    bool behind = false;          // the last stream parse ran out of time before the range's end
};

// A range of a byte stream (the receive ring buffer's held bytes), read piece by piece.
struct ChartStream {
    std::function<QByteArray(qint64 from, qint64 count)> read;
    qint64 start = 0;
    qint64 end = 0;
    quint64 id = 0;   // the stream; another id starts over
    // How long a parse may go on reading (0: to the end): once this is spent it stops after a
    // slice, with the rows of the lines so far, and the next parse goes on from there.
    qint64 budgetNs = 0;
};

ChartParse parseChartText(const QByteArray& text, const ChartParseSettings& settings);
// The same result; a text that extends the cache's (a receive buffer still filling) is
// parsed from its last line on. The result lives in the cache until the next call.
const ChartParse& parseChartText(const QByteArray& text, const ChartParseSettings& settings, ChartParseCache& cache);
// The same result for the stream's range as its text (settings.bufferSize tells whether the
// range is full) while the range only gains bytes at its end and loses them at its front:
// rows of dropped lines leave, and only bytes not parsed before are read, in slices of
// kStreamSliceBytes, within the stream's budget. A line longer than kMaxLineBytes is never
// held: only its end is looked for, each byte once, so a line that never ends costs what
// it brings. Once the values reach kMaxCells the rest is not read (the drop count then says
// at least 1) until front rows leave. Where the X of every row hangs on the first time
// stamp (time source, elapsed time, no run time), a drop from the front parses the range
// again.
namespace ChartParser {
// The longest line and the first byte of its line end.
inline constexpr qint64 kStreamSliceBytes = kMaxLineBytes + 1;
}
const ChartParse& parseChartStream(const ChartStream& stream, const ChartParseSettings& settings, ChartParseCache& cache);
