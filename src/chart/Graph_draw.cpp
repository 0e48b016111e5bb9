// Drawing of one graph: margins from the texts it shows, then the selection outline, box,
// title, grid, frame, ticks and their labels, axis labels, traces, legend and text labels,
// each painting over the ones before. The margins and plot box computed here are what the
// pixel conversions use until the next draw.
#include "chart/Graph.h"

#include "chart/ChartGraphics.h"
#include "chart/ChartMath.h"
#include "chart/Legend.h"
#include "chart/TextLabel.h"
#include "chart/Trace.h"


// Measures first and paints second: each text size is set before its ascent or width is read, the
// margins grow by what the shown texts need, and only then is the plot box fixed. Painting order
// decides what covers what, so moving a block changes the picture.
void Graph::Draw(ChartGraphics* g)
{
    if (!g)
        return;
    const double s = ScalingFactor();
    // Base margin on all four sides, 30 pixels at scale 1.5. It is kept apart from the growing
    // margins because the axis labels are placed by it later.
    const int m0 = int(ChartMath::towardZero(s * 20));

    g->setTextFont(TextFont);
    g->setPenSize(1 * s);
    // Starts afresh at every draw so that the additions below do not pile up. Margins set from
    // outside last only until here.
    mMarginLeft = mMarginTop = mMarginRight = mMarginBottom = m0;

    g->setTextSize(TitleSize * s);
    // At scale 1 with an ascent of 17, the top margin becomes 10 + 17 + 20 = 47.
    if (!Title.isEmpty())
        mMarginTop = int(ChartMath::towardZero(s * 10 + (g->TextAscent() + mMarginTop)));
    g->setTextSize(AxisLabelSize * s);
    if (!XLabel.isEmpty())
        mMarginBottom = int(ChartMath::towardZero(s * 10 + g->TextAscent() + mMarginBottom));
    if (!YLabel.isEmpty())
        mMarginLeft = int(ChartMath::towardZero(s * 10 + g->TextAscent() + mMarginLeft));
    g->setTextSize(TickLabelSize * s);
    if (XTickLabel.size() >= 2)
        mMarginBottom = int(ChartMath::towardZero(s * 3 + g->TextAscent() + mMarginBottom));
    if (YTickLabel.size() >= 2) {
        // Ends as the widest label's width cut to whole pixels; comparing with the cut value can
        // only keep or raise it.
        int wMax = 0;
        for (const QString& label : YTickLabel) {
            const double w = g->StringWidth(label);
            if (w > wMax)
                wMax = int(ChartMath::towardZero(w));
        }
        mMarginLeft = int(ChartMath::towardZero(s * 4 + (wMax + mMarginLeft)));
    }

    const int x0 = mLeft + mMarginLeft;
    const int y0 = mTop + mMarginTop;
    const int wB = mWidth - mMarginLeft - mMarginRight;
    const int hB = mHeight - mMarginTop - mMarginBottom;
    // xR and yB are the last column and row inside the box, where xMap and yMap put the upper X
    // limit and the lower Y limit. With left 0, width 141 and margins of 20, x0 is 20, wB is 101
    // and xR is 120.
    const int xR = x0 + wB - 1;
    const int yB = y0 + hB - 1;

    if (GraphSelected) {
        g->setForeColor(SelectColor);
        g->setPenSize(3 * s);
        g->DrawRect(mLeft, mTop, mWidth, mHeight);
        // The pen goes back to normal width, as the grid, frame and ticks rely on it.
        g->setPenSize(1 * s);
    }
    if (Box) {
        g->setForeColor(BoxColor);
        g->FillRect(x0, y0, wB, hB);
    }
    BoxDimensions = {x0, y0, wB, hB};

    g->setForeColor(TextColor);
    if (!Title.isEmpty()) {
        g->setTextSize(TitleSize * s);
        g->DrawString(Title, (mLeft + mWidth / 2.0) - (g->StringWidth(Title) / 2), y0 - 10);
    }

    // Grid governs both kinds of line: MinorGrid has no effect while it is off. Minor lines come
    // first so that major ones cover them, and they are drawn only along linear axes.
    if (Grid) {
        g->setForeColor(MinorGridColor);
        if (MinorGrid) {
            if (XScaleType() == 0)
                for (double v : XMinorTick) {
                    const double x = ChartMath::towardZero(Value2PixelX(v));
                    g->DrawLine(x, yB, x, y0);
                }
            if (YScaleType() == 0)
                for (double v : YMinorTick) {
                    const double y = ChartMath::towardZero(Value2PixelY(v));
                    g->DrawLine(x0, y, xR, y);
                }
        }
        g->setForeColor(GridColor);
        for (double v : mXTick)
            if (mMinX < v && v < mMaxX) {
                const double x = ChartMath::towardZero(Value2PixelX(v));
                g->DrawLine(x, yB, x, y0);
            }
        for (double v : mYTick)
            if (mMinY < v && v < mMaxY) {
                const double y = ChartMath::towardZero(Value2PixelY(v));
                g->DrawLine(x0, y, xR, y);
            }
    }

    // The selection outline takes the place of the frame, and shows even when BoxFrame is off.
    if (BoxSelected) {
        g->setForeColor(SelectColor);
        g->setPenSize(3 * s);
        g->DrawRect(x0, y0, wB, hB);
        g->setPenSize(1 * s);
    } else if (BoxFrame) {
        g->setForeColor(BoxFrameColor);
        g->DrawRect(x0, y0, wB, hB);
    }

    g->setForeColor(BoxFrameColor);
    g->setTextSize(TickLabelSize * s);
    const double tickAscent = g->TextAscent();
    for (qsizetype i = 0; i < mXTick.size(); ++i) {
        const double v = mXTick.at(i);
        // Limits are included here but not for the marks below: with limits 0 to 10 and ticks 0, 5
        // and 10, all three can have a label but only 5 gets marks. The negated form also skips
        // NaN.
        if (!(mMinX <= v && v <= mMaxX))
            continue;
        const double x = ChartMath::towardZero(Value2PixelX(v));
        if (mMinX < v && v < mMaxX) {
            g->setForeColor(BoxFrameColor);
            g->DrawLine(x, yB, x, yB - 5);
            g->DrawLine(x, y0, x, y0 + 5);
        }
        // Labels pair with ticks by index, and i counts skipped ticks too, so a label stays with
        // its tick when limits hide others. Ticks beyond the end of the label list stay
        // unlabelled.
        if (i < XTickLabel.size()) {
            g->setForeColor(TextColor);
            const QString& label = XTickLabel.at(i);
            // Centred under the tick, using the ascent and the gap of 3 that the bottom margin
            // reserved.
            g->DrawString(label, x - (g->StringWidth(label) / 2), yB + tickAscent + s * 3);
        }
    }
    for (qsizetype j = 0; j < mYTick.size(); ++j) {
        const double v = mYTick.at(j);
        if (!(mMinY <= v && v <= mMaxY))
            continue;
        const double y = ChartMath::towardZero(Value2PixelY(v));
        if (mMinY < v && v < mMaxY) {
            g->setForeColor(BoxFrameColor);
            g->DrawLine(x0, y, x0 + s * 5, y);
            g->DrawLine(xR, y, xR - s * 5, y);
        }
        if (j < YTickLabel.size()) {
            g->setForeColor(TextColor);
            const QString& label = YTickLabel.at(j);
            // Ends 4 scaled pixels left of the box, the gap added to the left margin, and sits
            // half an ascent below the tick to look centred on it.
            g->DrawString(label, x0 - g->StringWidth(label) - s * 4, y + tickAscent / 2);
        }
    }

    g->setForeColor(TextColor);
    g->setTextSize(AxisLabelSize * s);
    if (!XLabel.isEmpty())
        g->DrawString(XLabel, (x0 + (wB - 1) / 2.0) - (g->StringWidth(XLabel) / 2), mTop + mHeight - m0);
    if (!YLabel.isEmpty()) {
        ChartTextShape label;
        label.text = YLabel;
        label.font = TextFont;
        label.size = AxisLabelSize * s;
        label.rotation = -1.5707963268;
        label.colour = TextColor;
        label.x = mLeft + m0 + g->TextAscent() / 2;
        // Halfway up the plot box: with hB = 101 this is 50 pixels above yB.
        label.y = yB - (hB - 1) / 2.0;
        g->DrawTextShape(label);
    }

    // Must follow the margin computation, since the value-to-pixel conversions read the margins.
    // Later traces cover earlier ones, the legend covers the traces, and text labels end on top.
    for (const ::Trace* t : mTraces)
        t->Draw(g);
    if (mLegend)
        mLegend->Draw(g);
    for (const ::TextLabel* label : mTextLabels)
        label->Draw(g);
}
