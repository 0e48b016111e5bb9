// TraceProperySet: the stored display settings of one chart trace (name, colour, line and
// marker style, width, scale exponent, visibility) and their one-line text form, the value
// behind "index:" in a "ChartTraceProperties" settings line. The sets outlive the chart's
// data; the window keeps one per trace index.
//
//   TraceProperySet t(2);            // "Trace 3" in the third palette colour
//   t.FromString(text);              // may throw std::invalid_argument on a bad colour
#pragma once

#include <QColor>
#include <QString>

class TraceProperySet {
public:
    QString DisplayName;
    QColor LineColor = QColor(0, 0, 0);
    int LineStyle = 0;    // 0 solid, 1 dotted, 2 dash-dot, 3 dashed, 4 none
    int MarkerStyle = 8;  // 0 point ... 7 triangle, 8 none
    int Exponent = 0;
    int LineWidth = 1;
    bool Visible = true;

    QString ToString() const;
    // Sets the fields the text names; an unreadable colour throws std::invalid_argument.
    void FromString(const QString& text);
    // n >= 0: the default name "Trace n+1" and palette colour of trace n; n < 0: as created.
    explicit TraceProperySet(int n = -1);
};
