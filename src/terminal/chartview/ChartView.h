// ChartView: the chart view's part. It turns the received text into one trace per column
// on a graph and keeps what that needs from one refresh to the next: the last parse (a
// text that grows by the chunks received since is parsed from its last line on), whether
// dropped lines were reported, and each trace's colour before the dark appearance's
// lightening, so repeated colouring never drifts. The window lays the figure out, handles
// zoom and scrolling and calls it (winTerm_chart.cpp).
//
//   const ChartParse& p = view.parse(bufferText, ChartView::parseSettings(settings, now, runTime));
//   view.plot(*graph, p, settings);   // new columns store their trace settings
//   view.colourTraces(*graph, dark);
#pragma once

#include "terminal/chartview/ChartParser.h"

#include <QColor>
#include <QList>
#include <memory>

class Graph;
struct TerminalSettings;

class ChartView {
public:
    static ChartParseSettings parseSettings(const TerminalSettings& settings, const QDateTime& now,
                                            const QDateTime& runTime);
    // The rows of text; lines beyond the parser's bounds are reported once per view.
    const ChartParse& parse(const QByteArray& text, const ChartParseSettings& settings);
    // One trace per column of the parse, dressed by the stored trace settings; a column
    // without them stores its own in settings. Records the traces' colours.
    void plot(Graph& graph, const ChartParse& parse, TerminalSettings& settings);
    // Each trace in its recorded colour, lightened when dark; traces not recorded keep theirs
    // (and the record is dropped).
    void colourTraces(Graph& graph, bool dark);
    // Gives the traces the graph's colour cycle again and records it.
    void resetTraceColours(Graph& graph, bool dark);
    void forgetTraceColours() { mBaseColours.clear(); }
    const QList<QColor>& traceBaseColours() const { return mBaseColours; }

private:
    std::unique_ptr<ChartParseCache> mParseCache;  // made at the first parse
    bool mDropsLogged = false;
    QList<QColor> mBaseColours;
};
