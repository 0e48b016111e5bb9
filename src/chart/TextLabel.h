// TextLabel: text a graph draws at a point given in data units, so it stays on its data
// point when the axes change. Graph::AddTextLabel makes them; the graph draws them after
// its legend, in its own font, at TextSize times the scale factor.
//
// Alignment about the anchor: horizontal 0 text starts there, 1 centred, 2 ends there;
// vertical 0 text stands on it, 1 centred, 2 hangs from it. Rotation is in degrees; a
// negative quarter turn reads from bottom to top.
#pragma once

#include <QColor>
#include <QString>

class ChartGraphics;
class Graph;

class TextLabel {
public:
    explicit TextLabel(Graph* graph);
    TextLabel(Graph* graph, const QString& text, double x, double y);

    int TextSize = 12;
    bool Visible = true;
    QColor TextColor;
    QString Text;
    double x = 0.0;
    double y = 0.0;
    QString TextFont;  // kept with the label; drawing uses the graph's font
    int HorizontalAlignment = 0;
    int VerticalAlignment = 0;
    double Rotation = 0.0;

    float ScalingFactor() const;
    void Draw(ChartGraphics* g) const;

private:
    void SetDefaults();

    Graph* mGraph = nullptr;
};
