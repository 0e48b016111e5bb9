#include "terminal/chartview/ChartParser.h"

#include "formats/LeadingNumber.h"
#include "formats/TimeStamp.h"

#include <QElapsedTimer>
#include <QTimeZone>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

bool chartIsDigit(char c) { return c >= '0' && c <= '9'; }
bool chartIsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

QByteArrayView chartTrimmed(QByteArrayView v)
{
    qsizetype a = 0, b = v.size();
    while (a < b && chartIsSpace(v[a]))
        ++a;
    while (b > a && chartIsSpace(v[b - 1]))
        --b;
    return v.sliced(a, b - a);
}

QList<QByteArrayView> chartSplit(QByteArrayView text, QByteArrayView separator)
{
    QList<QByteArrayView> parts;
    if (separator.isEmpty()) {
        parts.append(text);
        return parts;
    }
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(separator, from);
        if (at < 0)
            break;
        parts.append(text.sliced(from, at - from));
        from = at + separator.size();
    }
    parts.append(text.sliced(from));
    return parts;
}

// What a time stamp turned into: no usable shape (the line goes), a time that the
// calendar refuses (the line stays, its X repeats the row before), or seconds.
enum class ChartStamp { Drop, Failed, Ok };

struct ChartStampContext {
    const ChartParseSettings& s;
    QDate today;
    double hourStart[24];  // seconds since 1970 of today's local hours, -1 until needed
    double base = 0;       // seconds of the reference moment of elapsed times
    bool baseKnown = false;
};

double chartTodayHourSeconds(ChartStampContext& ctx, int hour)
{
    if (ctx.hourStart[hour] < 0)
        ctx.hourStart[hour] = QDateTime(ctx.today, QTime(hour, 0)).toMSecsSinceEpoch() / 1000.0;
    return ctx.hourStart[hour];
}

// Seconds by the time reference from a moment given as a local date-time.
bool chartMomentSeconds(ChartStampContext& ctx, const QDateTime& moment, double& x)
{
    if (!moment.isValid())
        return false;
    if (ctx.s.timeReference == 1) {
        const QTime t = moment.time();
        x = t.hour() * 3600 + t.minute() * 60 + t.second() + t.msec() / 1000.0;
        return true;
    }
    if (ctx.s.timeReference != 0) {
        x = 0;
        return true;
    }
    const double seconds = moment.toMSecsSinceEpoch() / 1000.0;
    if (!ctx.baseKnown) {
        ctx.base = seconds;
        ctx.baseKnown = true;
    }
    x = seconds - ctx.base;
    return true;
}

QDateTime chartLocaleMoment(const ChartStampContext& ctx, const QString& text)
{
    const QLocale& l = ctx.s.locale;
    const QString time = mediumTimeFormat(l);
    const QString forms[] = {
        l.dateTimeFormat(QLocale::ShortFormat),
        l.dateTimeFormat(QLocale::LongFormat),
        l.dateFormat(QLocale::ShortFormat) + QStringLiteral(", ") + time,
        l.dateFormat(QLocale::LongFormat) + QStringLiteral(", ") + time,
        l.dateFormat(QLocale::ShortFormat) + QStringLiteral(" ") + time,
        l.dateFormat(QLocale::LongFormat) + QStringLiteral(" ") + time,
    };
    for (const QString& form : forms) {
        QDateTime dt = l.toDateTime(text, form);
        if (!dt.isValid())
            continue;
        // A text without a usable year (read as 2000) is a time of today.
        if (dt.date().year() == 2000)
            dt = QDateTime(ctx.today, dt.time());
        return dt;
    }
    return {};
}

ChartStamp chartStampX(ChartStampContext& ctx, QByteArrayView stamp, double& x)
{
    const QList<QByteArrayView> parts = chartSplit(stamp, " ");
    if (stamp.isEmpty())
        return ChartStamp::Drop;
    if (parts.size() == 1) {
        const qsizetype dots = stamp.count('.');
        if (dots >= 2)
            return ChartStamp::Drop;
        QByteArrayView time = stamp;
        double fraction = 0;
        if (dots == 1) {
            const qsizetype dot = stamp.indexOf('.');
            time = stamp.first(dot);
            fraction = std::trunc(leadingNumber(QString::fromLatin1(stamp.sliced(dot + 1))));
        }
        const QList<QByteArrayView> hms = chartSplit(time, ":");
        if (hms.size() != 3)
            return ChartStamp::Drop;
        double v[3];
        for (int i = 0; i < 3; ++i)
            v[i] = std::trunc(leadingNumber(QString::fromLatin1(hms[i])));
        // Digits after the point are whole milliseconds: "5" is 5 ms.
        const double ms = fraction;
        if (!(v[0] >= 0 && v[0] <= 23 && v[1] >= 0 && v[1] <= 59 && v[2] >= 0 && v[2] <= 59 && ms >= 0 && ms <= 999))
            return ChartStamp::Failed;
        const int h = int(v[0]);
        const double inDay = v[0] * 3600 + v[1] * 60 + v[2] + ms / 1000.0;
        if (ctx.s.timeReference == 1) {
            x = inDay;
        } else if (ctx.s.timeReference != 0) {
            x = 0;
        } else {
            const double seconds = chartTodayHourSeconds(ctx, h) + (inDay - h * 3600.0);
            if (!ctx.baseKnown) {
                ctx.base = seconds;
                ctx.baseKnown = true;
            }
            x = seconds - ctx.base;
        }
        return ChartStamp::Ok;
    }

    const QString text = QString::fromLatin1(stamp);
    QDateTime moment;
    if (parts.size() == 2 && stamp.indexOf(',') > 0) {
        moment = chartLocaleMoment(ctx, text);
    } else if (parts.size() == 2 && chartSplit(stamp, "-").size() == 3) {
        moment = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!moment.isValid())
            moment = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    } else if (parts.size() == 2) {
        moment = chartLocaleMoment(ctx, ctx.s.locale.toString(ctx.today, QLocale::ShortFormat) + QStringLiteral(", ") + text);
    } else {
        moment = chartLocaleMoment(ctx, text);
    }
    return chartMomentSeconds(ctx, moment, x) ? ChartStamp::Ok : ChartStamp::Failed;
}

}  // namespace

namespace ChartParser {

bool readsAsNumber(QByteArrayView field, double* value)
{
    const char* p = field.data();
    const qsizetype n = field.size();
    qsizetype i = 0;
    if (i < n && (p[i] == '+' || p[i] == '-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && chartIsDigit(p[i])) {
        ++i;
        ++digits;
    }
    if (i < n && p[i] == '.') {
        ++i;
        while (i < n && chartIsDigit(p[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        qsizetype j = i + 1;
        if (j < n && (p[j] == '+' || p[j] == '-'))
            ++j;
        if (j >= n || !chartIsDigit(p[j]))
            return false;
        while (j < n && chartIsDigit(p[j]))
            ++j;
        i = j;
    }
    if (i != n)
        return false;
    const char* start = p[0] == '+' ? p + 1 : p;
    double v = 0;
    const auto result = std::from_chars(start, p + n, v);
    if (result.ec != std::errc() || !std::isfinite(v))
        return false;
    if (value)
        *value = v;
    return true;
}

bool cleanField(QByteArrayView field, double* value)
{
    if (readsAsNumber(field, value))
        return true;
    qsizetype a = 0;
    while (a < field.size() && !chartIsDigit(field[a]))
        ++a;
    QByteArrayView rest = field.sliced(a);
    if (readsAsNumber(rest, value))
        return true;
    qsizetype b = rest.size();
    while (b > 0 && !chartIsDigit(rest[b - 1]))
        --b;
    return readsAsNumber(rest.first(b), value);
}

QList<double> lineFields(QByteArrayView data)
{
    QList<double> values;
    lineFields(data, values);
    return values;
}

void lineFields(QByteArrayView data, QList<double>& values)
{
    values.clear();
    qsizetype from = 0;
    const qsizetype n = data.size();
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && data[i] != ' ' && data[i] != ',' && data[i] != '\t')
            continue;
        if (i > from) {
            double v = 0;
            if (cleanField(data.sliced(from, i - from), &v))
                values.append(v);
        }
        from = i + 1;
    }
}

}  // namespace ChartParser

namespace {

// Where a stream parse records its rows: the stream position of text[0], each row's line
// start and width; and where it stopped once the values reached their bound (-1: did not).
struct ChartRowSink {
    qint64 base = 0;
    QList<qint64>* starts = nullptr;
    QList<int>* widths = nullptr;
    QList<bool>* xCopied = nullptr;  // the row's stamp failed: X repeats the row before
    qint64 saturatedAt = -1;
};

// Parses the raw text range [from, to) as whole lines onto the rows so far.
void chartParseRange(const QByteArray& text, qsizetype from, qsizetype to, bool dropFirst, const ChartParseSettings& s,
                     ChartStampContext& ctx, ChartParse& out, ChartRowSink* sink = nullptr)
{
    // The lines, by their raw starts and ends (CR LF, CR and LF end a line) and their text
    // with every run of blanks made one blank; a full buffer's first line lost its beginning.
    struct Line {
        qsizetype rawBegin, rawEnd;  // in text
        qsizetype begin, end;        // in prepared
    };
    std::vector<Line> lines;
    QByteArray prepared(to - from, Qt::Uninitialized);
    {
        const char* p = text.constData();
        char* o = prepared.data();
        qsizetype k = 0;
        qsizetype rawAt = from;
        qsizetype at = 0;
        for (qsizetype i = from; i < to; ++i) {
            const char c = p[i];
            if (c == '\n' || c == '\r') {
                lines.push_back({rawAt, i, at, k});
                if (c == '\r' && i + 1 < to && p[i + 1] == '\n')
                    ++i;
                rawAt = i + 1;
                at = k;
            } else if (c != ' ' || k == at || o[k - 1] != ' ') {
                o[k++] = c;
            }
        }
        lines.push_back({rawAt, to, at, k});
        if (dropFirst)
            lines.erase(lines.begin());
    }

    const QByteArray separator = s.separator.toUtf8();
    const int xColumn = std::max(1, s.xColumn);
    const bool ratio = s.scaleRatio != 1.0 && s.scaleRatio > 0 && std::isfinite(s.scaleRatio);
    QList<double> scale;
    QList<double> fields;
    int& columnCount = out.columnCount;
    qsizetype& rows = out.rows;
    QList<QList<double>>& columns = out.columns;
    QList<double>& xs = out.x;
    // Room for every line up front, as growing by copies is what a large buffer would cost.
    const auto reserveRows = [&](QList<double>& column) {
        column.reserve(rows + std::min<qsizetype>(qsizetype(lines.size()), ChartParser::kMaxCells / columnCount));
    };
    xs.reserve(rows + qsizetype(lines.size()));
    for (QList<double>& column : columns)
        reserveRows(column);

    for (size_t lineIndex = 0; lineIndex < lines.size(); ++lineIndex) {
        const Line& at = lines[lineIndex];
        if (sink && qsizetype(columnCount) * (rows + 1) > ChartParser::kMaxCells) {
            // No line can be taken any more: the rest waits until rows leave.
            sink->saturatedAt = sink->base + at.rawBegin;
            ++out.linesDropped;
            return;
        }
        if (at.rawEnd - at.rawBegin > ChartParser::kMaxLineBytes) {
            ++out.linesDropped;
            continue;
        }
        const QByteArrayView line = chartTrimmed(QByteArrayView(prepared.constData() + at.begin, at.end - at.begin));
        QByteArrayView data = line;
        QByteArrayView stamp;
        if (s.xSource == 2) {
            const qsizetype at = separator.isEmpty() ? -1 : line.indexOf(separator);
            if (at < 0)
                continue;
            stamp = chartTrimmed(line.first(at));
            data = line.sliced(at + separator.size());
            if (data.indexOf(separator) < 0)
                data = chartTrimmed(data);
        }
        ChartParser::lineFields(data, fields);
        if (fields.isEmpty())
            continue;
        if (s.restrictCount && fields.size() != s.requiredCount)
            continue;
        double xValue = 0;
        bool xCopied = false;
        if (s.xSource == 1) {
            if (fields.size() < xColumn)
                continue;
            xValue = fields.at(xColumn - 1);
        } else if (s.xSource == 2) {
            const ChartStamp got = chartStampX(ctx, stamp, xValue);
            if (got == ChartStamp::Drop)
                continue;
            xCopied = got == ChartStamp::Failed;
            if (got == ChartStamp::Failed)
                xValue = xs.isEmpty() ? 0.0 : xs.last();
            else if (ratio)
                xValue /= s.scaleRatio;
        } else if (s.xSource == 0) {
            xValue = double(rows);
        }

        const int width = std::max(columnCount, int(fields.size()));
        if (fields.size() > ChartParser::kMaxColumns || qsizetype(width) * (rows + 1) > ChartParser::kMaxCells) {
            ++out.linesDropped;
            continue;
        }
        while (columnCount < width) {
            ++columnCount;
            columns.append(QList<double>());
            reserveRows(columns.last());
            columns.last().resize(rows, 0.0);
        }
        const bool scaled = s.exponents.size() >= columnCount;
        if (scaled && scale.size() < columnCount) {
            scale.clear();
            for (int c = 0; c < columnCount; ++c)
                scale.append(std::pow(10.0, s.exponents.at(c)));
        }
        const qsizetype given = fields.size();
        for (int c = 0; c < columnCount; ++c) {
            double v = c < given ? fields.at(c) : 0.0;
            if (scaled && c < given) {
                v *= scale.at(c);
                if (!std::isfinite(v))
                    v = std::numeric_limits<double>::quiet_NaN();
            }
            columns[c].append(v);
        }
        xs.append(xValue);
        ++rows;
        if (sink) {
            sink->starts->append(sink->base + at.rawBegin);
            sink->widths->append(int(given));
            sink->xCopied->append(xCopied);
        }
    }
}

ChartStampContext chartStampStart(const ChartParseSettings& s)
{
    ChartStampContext ctx{s, s.now.isValid() ? s.now.date() : QDate::currentDate(), {}, 0, false};
    std::fill(std::begin(ctx.hourStart), std::end(ctx.hourStart), -1.0);
    if (s.runTime.isValid()) {
        ctx.base = s.runTime.toMSecsSinceEpoch() / 1000.0;
        ctx.baseKnown = true;
    }
    return ctx;
}

// Where the text's last line begins: after its last line end (0 without one).
qsizetype chartLastLineStart(const QByteArray& text)
{
    for (qsizetype i = text.size(); i > 0; --i)
        if (text.at(i - 1) == '\n' || text.at(i - 1) == '\r')
            return i;
    return 0;
}

bool chartSameSettings(const ChartParseSettings& a, const ChartParseSettings& b)
{
    return a.xSource == b.xSource && a.xColumn == b.xColumn && a.separator == b.separator
           && a.timeReference == b.timeReference && a.scaleRatio == b.scaleRatio && a.restrictCount == b.restrictCount
           && a.requiredCount == b.requiredCount && a.bufferSize == b.bufferSize && a.exponents == b.exponents
           && a.now.date() == b.now.date() && a.runTime == b.runTime && a.locale == b.locale;
}

}  // namespace

ChartParse parseChartText(const QByteArray& text, const ChartParseSettings& s)
{
    ChartParseCache cache;
    return parseChartText(text, s, cache);
}

const ChartParse& parseChartText(const QByteArray& text, const ChartParseSettings& s, ChartParseCache& cache)
{
    ChartParse& out = cache.result;
    const bool full = text.size() == s.bufferSize;
    // A text that only grew since the last parse: its lines up to the last one's start are
    // those parsed then, so the rows stand and parsing goes on from there.
    const bool resume = cache.valid && !full && chartSameSettings(cache.settings, s) && text.size() >= cache.text.size()
                        && memcmp(text.constData(), cache.text.constData(), size_t(cache.resumeAt)) == 0;
    ChartStampContext ctx = chartStampStart(s);
    qsizetype from = 0;
    if (resume) {
        out.rows = cache.rowsAt;
        out.columnCount = cache.columnsAt;
        out.linesDropped = cache.droppedAt;
        out.x.resize(out.rows);
        out.columns.resize(out.columnCount);
        for (QList<double>& column : out.columns)
            column.resize(out.rows);
        ctx.base = cache.baseAt;
        ctx.baseKnown = cache.baseKnownAt;
        from = cache.resumeAt;
    } else {
        out.rows = 0;
        out.columnCount = 1;
        out.linesDropped = 0;
        out.x.clear();
        out.columns.resize(1);
        out.columns[0].clear();
    }
    const qsizetype lastLine = full ? text.size() : std::max(from, chartLastLineStart(text));
    chartParseRange(text, from, lastLine, full && from == 0, s, ctx, out);
    cache.valid = !full;
    cache.streamValid = false;
    cache.settings = s;
    cache.text = text;
    cache.resumeAt = lastLine;
    cache.rowsAt = out.rows;
    cache.columnsAt = out.columnCount;
    cache.droppedAt = out.linesDropped;
    cache.baseAt = ctx.base;
    cache.baseKnownAt = ctx.baseKnown;
    if (lastLine < text.size())
        chartParseRange(text, lastLine, text.size(), false, s, ctx, out);
    return out;
}

namespace {

// The parse back at its state after the last whole line (the rows of a last line still
// growing go).
void chartBackToCommitted(ChartParseCache& cache, ChartStampContext& ctx)
{
    ChartParse& out = cache.result;
    out.rows = cache.rowsAt;
    out.columnCount = cache.columnsAt;
    out.linesDropped = cache.droppedAt;
    out.x.resize(out.rows);
    out.columns.resize(out.columnCount);
    for (QList<double>& column : out.columns)
        column.resize(out.rows);
    cache.rowStarts.resize(out.rows);
    cache.rowWidths.resize(out.rows);
    cache.rowXCopied.resize(out.rows);
    ctx.base = cache.baseAt;
    ctx.baseKnown = cache.baseKnownAt;
}

void chartStartOver(ChartParseCache& cache, qint64 start)
{
    ChartParse& out = cache.result;
    out.rows = 0;
    out.columnCount = 1;
    out.linesDropped = 0;
    out.x.clear();
    out.columns.resize(1);
    out.columns[0].clear();
    cache.rowStarts.clear();
    cache.rowWidths.clear();
    cache.rowXCopied.clear();
    cache.resumePos = start;
    cache.longLineAt = -1;
}

// Where the first line end of the text lies (a CR or LF), -1 without one.
qsizetype chartFirstLineEnd(const QByteArray& text)
{
    const void* lf = memchr(text.constData(), '\n', size_t(text.size()));
    const qsizetype limit = lf ? static_cast<const char*>(lf) - text.constData() : text.size();
    const void* cr = memchr(text.constData(), '\r', size_t(limit));
    if (cr)
        return static_cast<const char*>(cr) - text.constData();
    return lf ? limit : -1;
}

// Removes the first k rows; X by row number counts from the new first row.
void chartDropFrontRows(ChartParseCache& cache, qsizetype k, const ChartParseSettings& s)
{
    ChartParse& out = cache.result;
    out.x.remove(0, k);
    for (QList<double>& column : out.columns)
        column.remove(0, k);
    cache.rowStarts.remove(0, k);
    cache.rowWidths.remove(0, k);
    cache.rowXCopied.remove(0, k);
    out.rows -= k;
    if (s.xSource == 0)
        for (double& x : out.x)
            x -= double(k);
    // A failed stamp repeats the X before it; the first row has none before it.
    for (qsizetype r = 0; r < out.rows && cache.rowXCopied.at(r); ++r)
        out.x[r] = 0.0;
    int width = 1;
    for (int w : cache.rowWidths)
        width = std::max(width, w);
    if (width < out.columnCount) {
        out.columnCount = width;
        out.columns.resize(width);
    }
}

enum class LongLineScan { Ended, Open, Stop };

// Looks a slice further for the end of the line too long to chart that starts at pos, from
// where the last look stopped. Ended: the parse goes on after its line end (resumePos), the
// line counted as dropped. Open: no end yet, more of the range to look at. Stop: a read
// failed, or the line runs on to the range's end (counted as dropped until it ends).
LongLineScan chartScanLongLine(const ChartStream& stream, qint64 pos, bool dropFirst, ChartParseCache& cache)
{
    const qint64 from = std::max(cache.longScannedTo, pos);
    const qint64 n = std::min(stream.end - from, ChartParser::kStreamSliceBytes);
    const QByteArray text = stream.read(from, n);
    if (text.size() != n)
        return LongLineScan::Stop;
    const qsizetype stop = chartFirstLineEnd(text);
    if (stop < 0) {
        cache.longScannedTo = from + n;
        if (from + n < stream.end)
            return LongLineScan::Open;
        if (!dropFirst)
            ++cache.result.linesDropped;
        return LongLineScan::Stop;
    }
    // It ended: no row. (The LF of a CR LF then ends an empty line.)
    if (!dropFirst)
        ++cache.result.linesDropped;
    cache.resumePos = from + stop + 1;
    cache.longLineAt = -1;
    return LongLineScan::Ended;
}

}  // namespace

const ChartParse& parseChartStream(const ChartStream& stream, const ChartParseSettings& s, ChartParseCache& cache)
{
    ChartParse& out = cache.result;
    const bool full = stream.end - stream.start == s.bufferSize;
    ChartStampContext ctx = chartStampStart(s);
    const bool sameStream = cache.streamValid && cache.sourceId == stream.id && chartSameSettings(cache.settings, s)
                            && stream.end >= cache.resumePos;
    if (sameStream)
        chartBackToCommitted(cache, ctx);
    // Rows of lines the stream dropped (and a full range's first line, which lost its start).
    qsizetype gone = 0;
    if (sameStream) {
        while (gone < cache.rowStarts.size()
               && (cache.rowStarts.at(gone) < stream.start || (full && cache.rowStarts.at(gone) == stream.start)))
            ++gone;
    }
    const bool xFromFirstStamp = s.xSource == 2 && s.timeReference == 0 && !s.runTime.isValid();
    if (!sameStream || (gone > 0 && xFromFirstStamp)) {
        chartStartOver(cache, stream.start);
        const ChartStampContext fresh = chartStampStart(s);
        ctx.base = fresh.base;
        ctx.baseKnown = fresh.baseKnown;
    } else if (gone > 0) {
        chartDropFrontRows(cache, gone, s);
    }
    if (cache.resumePos < stream.start) {
        // A full range's first line is dropped: a long line whose front went stays long.
        const bool sameLongLine = full && cache.longLineAt == cache.resumePos && cache.longScannedTo >= stream.start;
        cache.resumePos = stream.start;
        cache.longLineAt = sameLongLine ? stream.start : -1;
    }
    cache.valid = false;
    cache.streamValid = true;
    cache.sourceId = stream.id;
    cache.settings = s;

    const auto commit = [&] {
        cache.rowsAt = out.rows;
        cache.columnsAt = out.columnCount;
        cache.droppedAt = out.linesDropped;
        cache.baseAt = ctx.base;
        cache.baseKnownAt = ctx.baseKnown;
    };
    ChartRowSink sink;
    sink.starts = &cache.rowStarts;
    sink.widths = &cache.rowWidths;
    sink.xCopied = &cache.rowXCopied;
    qint64 pos = cache.resumePos;
    commit();
    QElapsedTimer spent;
    spent.start();
    cache.behind = false;
    const auto outOfTime = [&] {
        cache.behind = stream.budgetNs > 0 && spent.nsecsElapsed() > stream.budgetNs;
        return cache.behind;
    };
    while (pos < stream.end) {
        const bool dropFirst = full && pos == stream.start;
        if (cache.longLineAt == pos) {
            const LongLineScan scan = chartScanLongLine(stream, pos, dropFirst, cache);
            if (scan == LongLineScan::Stop)
                break;
            if (scan == LongLineScan::Ended) {
                pos = cache.resumePos;
                commit();
            }
            if (outOfTime())
                break;
            continue;
        }
        const qint64 n = std::min(stream.end - pos, ChartParser::kStreamSliceBytes);
        const QByteArray text = stream.read(pos, n);
        if (text.size() != n)
            break;
        const bool atEnd = pos + n == stream.end;
        const qsizetype lastLine = chartLastLineStart(text);
        if (!atEnd && lastLine == 0) {
            cache.longLineAt = pos;  // a line longer than the slice
            cache.longScannedTo = pos + n;
            continue;
        }
        sink.base = pos;
        if (lastLine > 0)
            chartParseRange(text, 0, lastLine, dropFirst, s, ctx, out, &sink);
        if (sink.saturatedAt >= 0) {
            cache.resumePos = sink.saturatedAt;
            commit();
            return out;
        }
        pos += lastLine;
        cache.resumePos = pos;
        commit();
        if (atEnd) {
            // The last line, still growing: its rows go again at the next parse.
            if (lastLine < text.size())
                chartParseRange(text, lastLine, text.size(), dropFirst && lastLine == 0, s, ctx, out, &sink);
            break;
        }
        if (outOfTime())
            break;
    }
    return out;
}
