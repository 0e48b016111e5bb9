// ChartAxes: the arithmetic of the terminal chart's axes, apart from any window: the X
// ticks of a round step (at most 19 intervals), the zoom window and the two scroll bars
// (positions 0..100 of the window's free travel in the data's extent; Y's 0 is the top),
// and the chart's colour scheme for the light and the dark appearance.
//
// Limits lists are X min, X max, Y min, Y max.
#pragma once

#include <QColor>
#include <QList>

struct ChartXTicks {
    double first = 0;
    double last = 0;
    QList<double> ticks;
};

// Ticks over lo..hi with a step of 1, 2 or 5 times a power of ten.
ChartXTicks chartXTicks(double lo, double hi);

struct ChartBar {
    int value = 0;
    int minimum = 0;
    int maximum = 100;
    int pageStep = 100;
};

// One zoom step (0 out X, 1 in X, 2 out Y, 3 in Y, 4 and above: none) on the window
// `zoom` inside the extent `full`; the bars get the positions and page steps of the new
// window, kept within their range. The levels are the caller's.
void chartZoomStep(int kind, QList<double>& zoom, const QList<double>& full, ChartBar& x, ChartBar& y);
// The window moved to a bar's position, keeping its width (X) or height (Y).
void chartScrollX(QList<double>& zoom, const QList<double>& full, int value);
void chartScrollY(QList<double>& zoom, const QList<double>& full, int value);

// The scheme's colour of one element for the appearance.
enum class ChartElement {
    FigureBack, FigureFrame, Box, BoxFrame, Grid, MinorGrid, Text, LegendBox, LegendFrame, LegendText, Label
};
QColor chartSchemeColour(ChartElement element, bool dark);
// A trace colour lightened for the dark appearance after the rendering's rule (more for
// darker colours) and after the colour set-up's rule (50 on each component).
QColor chartDarkTraceColour(const QColor& c);
QColor chartLightened50(const QColor& c);
