/*
 * Sizes a graph's key from the widths of the trace names and the text height, sets it against the
 * plot box, then paints the frame and one row per listed trace. The line and marker samples come
 * from the trace's own drawing methods, so they match the plot. Sizes follow the graph's scale
 * factor, and without a graph nothing is drawn.
 */
#include "chart/Legend.h"

#include "chart/ChartGraphics.h"
#include "chart/ChartMath.h"
#include "chart/Graph.h"
#include "chart/Trace.h"

#include <algorithm>

Legend::Legend(Graph* graph) : mGraph(graph)
{
    SetDefaults();
}

Legend::Legend(Graph* graph, int location) : mGraph(graph)
{
    Location(location);
    SetDefaults();
}

void Legend::SetDefaults()
{
    BoxColor = QColor::fromRgb(0xFFFFFF);
    BoxFrameColor = QColor::fromRgb(0x000000);
    TextColor = QColor::fromRgb(0x000000);
}

float Legend::ScalingFactor() const
{
    return mGraph ? mGraph->ScalingFactor() : 1.0f;
}

void Legend::Draw(ChartGraphics* g) const
{
    if (!Visible || !g || !mGraph)
        return;

    const double s = ScalingFactor();
    g->setTextFont(mGraph->TextFont);
    g->setTextSize(TextSize * s);
    g->setPenSize(1 * s);

    const int p = int(ChartMath::towardZero(s * 5));
    const int gap = 0;
    const int sample = int(ChartMath::towardZero(s * 36));
    int wMax = 0;
    // The width covers hidden traces too, so hiding one does not change the width of the box. The
    // font and size must already be set on g, as they decide what StringWidth returns.
    for (const Trace* t : mGraph->Traces()) {
        const int w = int(ChartMath::towardZero(g->StringWidth(t->DisplayName)));
        if (w > wMax)
            wMax = w;
    }
    // The three paddings lie left of the names, between name and sample, and right of the sample.
    // At scale 1 with a widest name of 60 this is 15 + 60 + 36 = 111.
    int w = 3 * p + wMax + sample;
    const int eh = int(ChartMath::towardZero(g->StringHeight()));
    QList<const Trace*> entries;
    for (const Trace* t : mGraph->Traces())
        if (t->Visible)
            entries.append(t);
    const int n = int(entries.size());
    int h = n * eh + (n - 1) * gap + 2 * p;

    const QList<int>& box = mGraph->BoxDimensions;
    const int x0 = box.value(0), y0 = box.value(1), wB = box.value(2), hB = box.value(3);
    int left = 0, top = 0;
    switch (mLocation) {
    case 1: left = x0 + p; top = y0 + p; break;
    case 2: left = x0 + wB - w - p; top = y0 + hB - h - p; break;
    case 3: left = x0 + p; top = y0 + hB - h - p; break;
    case 4: left = x0 + wB / 2 - w / 2; top = y0 + p; break;
    case 5: left = x0 + wB / 2 - w / 2; top = y0 + hB - h - p; break;
    case 6: left = x0 + wB - w - p; top = y0 + hB / 2 - h / 2; break;
    case 7: left = x0 + p; top = y0 + hB / 2 - h / 2; break;
    default: left = x0 + wB - w - p; top = y0 + p; break;
    }
    w = std::min(w, wB - 2 * p);
    h = std::min(h, hB - 2 * p);

    g->setForeColor(BoxColor);
    g->FillRect(left, top, w, h);
    g->setForeColor(BoxFrameColor);
    g->DrawRect(left, top, w, h);

    // Names end at this common right edge, so the samples start in one column.
    const int nameRight = left + p + wMax;
    for (int j = 0; j < n; ++j) {
        const Trace* t = entries.at(j);
        const int baseline = top + eh + j * (eh + gap);
        g->setForeColor(TextColor);
        // When the baseline of the next row would pass the bottom padding, this row shows the dots
        // and the list ends. With top 0, h 50, p 5 and eh 14, the row at j = 2 tests 45 < 56 and
        // becomes the dots.
        if (j != n - 1 && top + h - p < top + eh + (j + 1) * (eh + gap)) {
            g->DrawString(QStringLiteral("..."), nameRight - g->StringWidth(t->DisplayName), baseline, w);
            break;
        }
        g->DrawString(t->DisplayName, nameRight - g->StringWidth(t->DisplayName), baseline, w);
        // DrawMarker takes the current colour and pen, so both are set before it; the text colour
        // is set again at the start of each row for the same reason.
        g->setForeColor(t->LineColor);
        g->setPenSize(t->LineWidth * s);
        const int xs = nameRight + p;
        const int ys = baseline - eh / 2;
        t->DrawMarker(g, xs + sample / 2, ys);
        t->DrawLine(g, xs, ys, xs + sample, ys);
    }
}
