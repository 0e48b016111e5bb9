// ChartGraphics: the graphics context the chart engine draws into, a thin layer over a
// QPainter on any paint device (the figure's offscreen image, a printer page, a test
// image). Coordinates are drawing pixels, y downwards. It keeps the drawing state the
// chart code sets step by step (colour, pen, font, size) and gives lines, rectangles,
// ovals and polygons the pixel convention the chart code counts on: a pen of width p
// drawn at (x, y) covers the pixels x .. x + p - 1 to the right and below, so the chart
// code centres thick lines itself; outlines lie inside their rectangle.
//
// Text sizes are pixels of the device (a size of 12 is 12 pixels high, whatever the
// device's resolution). Any primitive with a coordinate that is not finite is skipped,
// pen widths and text sizes are held to a sane range, so bad data never reaches the
// painter. A recorder, when set, receives every primitive drawn (tests use it to check
// what was drawn without looking at pixels).
//
//   QPainter p(&image);
//   ChartGraphics g(&p, image.width(), image.height());
//   g.setForeColor(Qt::red); g.setPenSize(2); g.DrawLine(0, 0, 10, 10);
#pragma once

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QList>
#include <QPolygonF>
#include <QString>

class QImage;
class QPainter;

// One drawn primitive, as the recorder sees it (coordinates as the chart code gave them).
struct ChartOp {
    enum Kind { Line, Rect, FillRect, Oval, FillOval, Polygon, FillPolygon, Text, TextShape };
    Kind kind;
    QList<double> coords;  // x1 y1 x2 y2 / x y w h / polygon x y pairs / text x baseline
    QColor colour;
    double pen = 1.0;
    QString text;
    double textSize = 0.0;
};

// A piece of text placed, aligned and rotated about an anchor point.
struct ChartTextShape {
    QString text;
    QString font;
    double size = 12.0;
    QColor colour = QColor(0, 0, 0);
    double rotation = 0.0;  // radians; a negative quarter turn reads from bottom to top
    // Horizontal: 0 text starts at the anchor, 2 centred, 4 ends at the anchor; vertical:
    // 1 top on the anchor (baseline one ascent below), 2 centred, 5 bottom on the anchor
    // (baseline one descent above). Any other value centres on that axis.
    int horizontalCode = -1;
    int verticalCode = -1;
    double x = 0.0;
    double y = 0.0;
};

class ChartGraphics {
public:
    // width, height: the device's size in drawing pixels. painter may be null for
    // measuring and recording only.
    ChartGraphics(QPainter* painter, double width, double height);

    QPainter* painter() const { return m_painter; }
    double Width() const { return m_width; }
    double Height() const { return m_height; }

    void setForeColor(const QColor& colour) { m_colour = colour; }
    QColor ForeColor() const { return m_colour; }
    // Pen width and height; the chart always sets both alike.
    void setPenSize(double size);
    double PenWidth() const { return m_pen; }
    void setAntiAlias(bool on);
    bool AntiAlias() const { return m_antiAlias; }

    void setTextFont(const QString& family);
    void setTextSize(double pixels);
    QString TextFont() const { return m_font.family(); }
    double TextSize() const { return m_textSize; }
    double TextAscent() const;
    double StringWidth(const QString& text) const;
    // Height of one line of text (ascent, descent and leading).
    double StringHeight() const;

    // Text on a baseline; with maxWidth > 0 a longer text is shortened with an ellipsis.
    void DrawString(const QString& text, double x, double baseline, double maxWidth = 0.0);
    void DrawTextShape(const ChartTextShape& shape);

    void DrawLine(double x1, double y1, double x2, double y2);
    // Many lines of the current colour and pen at once (same picture as one by one).
    void DrawLines(const QList<QLineF>& lines);
    void DrawRect(double x, double y, double w, double h);
    void FillRect(double x, double y, double w, double h);
    void DrawOval(double x, double y, double w, double h);
    void FillOval(double x, double y, double w, double h);
    void DrawPolygon(const QPolygonF& points);
    void FillPolygon(const QPolygonF& points);

    // The same picture many times: an image placed with its top-left corner at (x, y).
    void Stamp(const QImage& image, double x, double y);

    void setRecorder(QList<ChartOp>* ops) { m_ops = ops; }
    bool recording() const { return m_ops != nullptr; }

private:
    void record(ChartOp::Kind kind, QList<double> coords, const QString& text = {}, double textSize = 0.0);
    QFont scaledFont(const QString& family, double size) const;

    QPainter* m_painter;
    double m_width;
    double m_height;
    QColor m_colour = QColor(0, 0, 0);
    double m_pen = 1.0;
    bool m_antiAlias = false;
    QFont m_font;
    double m_textSize = 12.0;
    QList<ChartOp>* m_ops = nullptr;
};
