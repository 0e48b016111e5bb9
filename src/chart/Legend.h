// Legend: the key of one graph, a framed box inside the plot box at one of eight places
// (0 upper right, 1 upper left, 2 lower right, 3 lower left, 4 upper centre, 5 lower
// centre, 6 right middle, 7 left middle) listing each visible trace's name with a sample
// of its line and marker. The graph owns it and draws it after its traces. A legend
// taller than the box is cut off with a "..." line.
#pragma once

#include <QColor>

class ChartGraphics;
class Graph;

class Legend {
public:
    explicit Legend(Graph* graph);
    Legend(Graph* graph, int location);

    int TextSize = 11;
    bool Visible = false;
    QColor BoxColor;
    QColor BoxFrameColor;
    QColor TextColor;

    int Location() const { return mLocation; }
    // 0 .. 7; anything else is stored as 0.
    void Location(int value) { mLocation = value >= 0 && value <= 7 ? value : 0; }
    float ScalingFactor() const;

    void Draw(ChartGraphics* g) const;

private:
    void SetDefaults();

    int mLocation = 0;
    Graph* mGraph = nullptr;
};
