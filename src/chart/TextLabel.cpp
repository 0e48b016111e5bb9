/*
 * Turns a label into a text shape for the drawing surface. The anchor is converted from data units
 * to pixels at each draw, and the size follows the graph's scale factor. Without a graph the
 * factor is 1 and nothing is drawn.
 */
#include "chart/TextLabel.h"

#include "chart/ChartGraphics.h"
#include "chart/Graph.h"

TextLabel::TextLabel(Graph* graph) : mGraph(graph)
{
    SetDefaults();
}

TextLabel::TextLabel(Graph* graph, const QString& text, double x, double y) : Text(text), x(x), y(y), mGraph(graph)
{
    SetDefaults();
}

void TextLabel::SetDefaults()
{
    TextColor = QColor::fromRgb(0x000000);
    TextFont = QStringLiteral("Arial");
    TextSize = 12;
}

float TextLabel::ScalingFactor() const
{
    return mGraph ? mGraph->ScalingFactor() : 1.0f;
}

void TextLabel::Draw(ChartGraphics* g) const
{
    if (!Visible || !g || !mGraph)
        return;
    ChartTextShape shape;
    shape.text = Text;
    shape.font = mGraph->TextFont;
    shape.size = double(TextSize) * double(ScalingFactor());
    shape.colour = TextColor;
    shape.x = mGraph->Value2PixelX(x);
    shape.y = mGraph->Value2PixelY(y);
    // Rotation is kept in degrees, while the shape takes radians.
    shape.rotation = 3.141592 * Rotation / 180;
    // These tables translate the label's alignment numbers into the shape's codes: horizontal 1
    // becomes 2, vertical 0 becomes 5. An alignment outside 0 to 2 leaves the shape's initial code
    // in place.
    static const int horizontalCodes[] = {0, 2, 4};
    static const int verticalCodes[] = {5, 2, 1};
    if (HorizontalAlignment >= 0 && HorizontalAlignment <= 2)
        shape.horizontalCode = horizontalCodes[HorizontalAlignment];
    if (VerticalAlignment >= 0 && VerticalAlignment <= 2)
        shape.verticalCode = verticalCodes[VerticalAlignment];
    g->DrawTextShape(shape);
}
