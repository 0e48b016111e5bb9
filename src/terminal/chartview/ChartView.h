// ChartView: the chart view's part. It turns the received text into one trace per column
// on a graph and keeps what that needs from one refresh to the next: the last parse (the
// receive buffer's bytes that came since are parsed from its last line on), whether
// dropped lines were reported, and each trace's colour before the dark appearance's
// lightening, so repeated colouring never drifts. TerminalChart lays the figure out, handles
// zoom and scrolling and calls it.
//
//   const ChartParse& p = view.parse(bufferStream, parseSettings);
//   view.plot(*graph, p, plotting, settings.TraceProperties);   // new columns store theirs
//   view.colourTraces(*graph, dark);
#pragma once

#include "terminal/chartview/ChartParser.h"

#include <QColor>
#include <QList>
#include <memory>

class Graph;
class TraceProperySet;

// The X axis the columns are plotted against.
struct ChartPlotting {
    int xSource = 0;        // 0 row number, 1 a data column, 2 time stamps
    int xColumn = 1;        // with source 1: the column, counted from 1 (not drawn)
    int timeReference = 0;  // with source 2: 1 seconds since midnight (X may fall back)
};

class ChartView {
public:
    // The rows of a stream range (the receive buffer): only bytes not parsed before are read;
    // lines beyond the parser's bounds are reported once per view.
    const ChartParse& parse(const ChartStream& stream, const ChartParseSettings& settings);
    // The last stream parse read the range to its end (its budget did not run out first).
    bool caughtUp() const;
    // One trace per column of the parse, dressed by the stored trace settings (traces, by
    // column); a column without them stores its own there. Records the traces' colours.
    void plot(Graph& graph, const ChartParse& parse, const ChartPlotting& plotting,
              QList<std::shared_ptr<TraceProperySet>>& traces);
    // Each trace in its recorded colour, lightened when dark; traces not recorded keep theirs
    // (and the record is dropped).
    void colourTraces(Graph& graph, bool dark);
    // Gives the traces the graph's colour cycle again and records it.
    void resetTraceColours(Graph& graph, bool dark);
    void forgetTraceColours() { mBaseColours.clear(); }
    const QList<QColor>& traceBaseColours() const { return mBaseColours; }

private:
    const ChartParse& noteDrops(const ChartParse& parse);
    std::unique_ptr<ChartParseCache> mParseCache;  // made at the first parse
    bool mDropsLogged = false;
    QList<QColor> mBaseColours;
};
