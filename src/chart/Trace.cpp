/*
 * Builds traces and reads their look from a short format text. Line style, marker, width and
 * colour are each looked up on their own by a fresh pass over the tokens, so the order of
 * different kinds of token does not matter and unknown tokens are ignored. A kind that is not
 * named gets its fallback.
 */
#include "chart/Trace.h"

#include "chart/Graph.h"
#include "formats/LeadingNumber.h"

#include <QStringList>

namespace {

// One row: the stored value and the two spellings that name it.
struct TraceFormatWord {
    int value;
    const char16_t* first;
    const char16_t* second;
};

const TraceFormatWord kTraceLineStyles[] = {
    {0, u"-", u"solid"}, {1, u":", u"dotted"}, {2, u"-.", u"dashdot"}, {3, u"--", u"dashed"}, {4, u"n", u"none"},
};

const TraceFormatWord kTraceMarkers[] = {
    {0, u".", u"point"}, {1, u"o", u"circle"},  {2, u"x", u"X"},       {3, u"+", u"plus"},
    {4, u"*", u"star"},  {5, u"s", u"square"}, {6, u"d", u"diamond"}, {7, u"t", u"Triangle"},
};

const TraceFormatWord kTraceColours[] = {
    {0x0000FF, u"b", u"blue"}, {0x00CC00, u"g", u"green"},   {0xFF0000, u"r", u"red"},
    {0x00CCCC, u"c", u"cyan"}, {0xFF00FF, u"m", u"magenta"}, {0xDDDD00, u"y", u"yellow"},
};

// Only blanks separate tokens; each token is trimmed of white space.
QStringList traceFormatTokens(const QString& format)
{
    // Two blanks in a row give an empty token, which matches no table row.
    QStringList tokens = format.split(u' ');
    for (QString& t : tokens)
        t = t.trimmed();
    return tokens;
}

// The value of the first token that names one of the rows, in table order per token.
template <size_t N>
int traceFormatLookup(const QString& format, const TraceFormatWord (&table)[N], int fallback)
{
    // A token must match a whole spelling, so "r--" written as one word names neither a colour nor
    // a style. With two colours, as in "red blue", the first one wins.
    for (const QString& token : traceFormatTokens(format))
        for (const TraceFormatWord& w : table)
            if (token.compare(QStringView(w.first), Qt::CaseInsensitive) == 0
                || token.compare(QStringView(w.second), Qt::CaseInsensitive) == 0)
                return w.value;
    return fallback;
}

}  // namespace

Trace::Trace(Graph* graph, const QList<double>& x, const QList<double>& y, const QString& format)
    : x(x), y(y), mGraph(graph)
{
    LineStyle = GetLineStyle(format);
    MarkerStyle = GetMarkerStyle(format);
    LineWidth = GetLineWidth(format);
    LineColor = GetColor(format);
}

Trace::Trace(Graph* graph) : mGraph(graph)
{
    LineStyle = 0;
    LineWidth = 1;
    LineColor = QColor(0, 0, 0);
    // The field's own initial value is 0, a point marker, so "none" has to be set here.
    MarkerStyle = 8;
}

float Trace::ScalingFactor() const
{
    return mGraph ? mGraph->ScalingFactor() : 1.0f;
}

int Trace::GetLineStyle(const QString& format)
{
    return traceFormatLookup(format, kTraceLineStyles, 0);
}

int Trace::GetMarkerStyle(const QString& format)
{
    return traceFormatLookup(format, kTraceMarkers, 8);
}

QColor Trace::GetColor(const QString& format)
{
    // The table colours carry no alpha bits; fromRgb ignores alpha and yields an opaque colour.
    return QColor::fromRgb(QRgb(traceFormatLookup(format, kTraceColours, 0)));
}

int Trace::GetLineWidth(const QString& format)
{
    for (const QString& token : traceFormatTokens(format)) {
        const double v = leadingNumber(token);
        // The first token with a number above zero decides; the cap of 1000 applies before the
        // value is narrowed to int.
        if (v > 0)
            return int(std::min<qint64>(truncatedInteger(v), 1000));
    }
    return 1;
}
