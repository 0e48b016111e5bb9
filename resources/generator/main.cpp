// Resource generator: draws every named picture of the program at 1x, @2x and @3x with
// QPainter and writes its WAV sounds, into the folder given as the only argument. It runs at
// build time, so the pictures and sounds are made here and nowhere else.
//
// Toolbar glyphs and the quick-menu glyph are black on opaque white: the program turns them
// into single-colour icons for the light and the dark appearance. LEDs and the About icon
// are coloured on a transparent ground, with a mid-grey rim that reads on both appearances.
#include "controls/ResourceNames.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtEndian>
#include <cmath>
#include <functional>
#include <map>

namespace {

using Draw = std::function<void(QPainter&)>;

// One row of the table built by pictures() and read by writePicture(). Sizes are in points, and
// draw works in the same units whatever the scale, because the painter is scaled before draw is
// called.
struct PictureSpec {
    int size;     // points: the width, and the height unless one is given
    bool glyph;   // black on white (true) or colour on transparent
    Draw draw;
    // Zero means square. Only AboutBadge sets it: size 204 with height 25 gives images of 204x25,
    // 408x50 and 612x75 pixels.
    int height = 0;
};

// The width is in points, so the scaled painter turns 2.2 into 6.6 pixels at @3x and the glyph
// keeps its weight.
QPen glyphPen(qreal width = 2.2)
{
    return QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Outlines a path. The brush is cleared first, as a brush left by fill() would flood the shape.
// The pen and brush are not restored afterwards, so drawing code that calls the painter directly
// has to set its own.
void stroke(QPainter& p, const QPainterPath& path, qreal width = 2.2)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(glyphPen(width));
    p.drawPath(path);
}

// Fills a path in black. Without a pen the shape keeps exactly the given size; an outline would
// add half its width all round.
void fill(QPainter& p, const QPainterPath& path)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(path);
}

// The first point has to be a move: a line added to an empty path would start at the origin. An
// empty list gives an empty path.
QPainterPath polyline(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF& pt : points) {
        if (first)
            path.moveTo(pt);
        else
            path.lineTo(pt);
        first = false;
    }
    return path;
}

// Closing the subpath joins the last point to the first with a proper corner, where repeating the
// first point would leave two line ends meeting there.
QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path = polyline(points);
    path.closeSubpath();
    return path;
}

// The last argument is the corner radius; zero gives square corners.
QPainterPath rect(qreal x, qreal y, qreal w, qreal h, qreal r = 0)
{
    QPainterPath path;
    if (r > 0)
        path.addRoundedRect(QRectF(x, y, w, h), r, r);
    else
        path.addRect(QRectF(x, y, w, h));
    return path;
}

// When stroked, the outline reaches half the pen width beyond the radius: radius 13 with the
// default pen ends 14.1 points from the centre, which still fits a 32-point glyph centred on 16.
QPainterPath circle(qreal cx, qreal cy, qreal r)
{
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), r, r);
    return path;
}

// A page with a folded corner, the base of the file icons.
void page(QPainter& p, qreal x = 7, qreal y = 3, qreal w = 18, qreal h = 26)
{
    // The fold takes 6 points off the top right corner. With the defaults the outline runs (7,3),
    // (19,3), (25,9), (25,29), (7,29), and the thinner second stroke adds the turned-down flap.
    stroke(p, polygon({{x, y}, {x + w - 6, y}, {x + w, y + 6}, {x + w, y + h}, {x, y + h}}));
    stroke(p, polyline({{x + w - 6, y}, {x + w - 6, y + 6}, {x + w, y + 6}}), 1.6);
}

// Draws a shaft and an open head whose tip is at the second point. The two points must differ,
// since the direction is found by dividing by their distance.
void arrow(QPainter& p, QPointF from, QPointF to, qreal head = 5)
{
    stroke(p, polyline({from, to}));
    const QPointF d = to - from;
    const qreal len = std::hypot(d.x(), d.y());
    // u points along the shaft and n across it. From (19,16) to (30,16), u is (1,0) and n is
    // (0,1), so a head of 5 has its barbs at (25,21) and (25,11).
    const QPointF u = d / len, n(-u.y(), u.x());
    stroke(p, polyline({to - u * head + n * head, to, to - u * head - n * head}));
}

// Every second line is 5 points shorter, to look like text. For icon_send_line (x 3, y 9, width
// 14, gap 7) the lines lie at y 9, 16 and 23 and end at x 17, 12 and 17.
void textLines(QPainter& p, qreal x, qreal y, qreal w, int count, qreal gap = 5)
{
    for (int i = 0; i < count; ++i)
        stroke(p, polyline({{x, y + i * gap}, {x + w - (i % 2) * 5, y + i * gap}}), 2.0);
}

// The screen spans x 3 to 29 and y 5 to 23 and stays empty, so that the pause and resume glyphs
// can put their sign around its centre, (16,14).
void monitor(QPainter& p)
{
    stroke(p, rect(3, 5, 26, 18, 2));
    stroke(p, polyline({{11, 28}, {21, 28}}));
    stroke(p, polyline({{16, 23}, {16, 28}}));
}

void clockFace(QPainter& p)
{
    stroke(p, circle(16, 16, 12));
    stroke(p, polyline({{16, 9}, {16, 16}, {21, 19}}));
}

// dx moves the body and the prongs, while the cable keeps its left end at x 1 and stretches or
// shrinks to fit. The prongs end at x 20 + dx.
void plug(QPainter& p, qreal dx)
{
    // Body on the left, prongs pointing right.
    stroke(p, rect(6 + dx, 10, 9, 12, 2));
    stroke(p, polyline({{15 + dx, 13}, {20 + dx, 13}}));
    stroke(p, polyline({{15 + dx, 19}, {20 + dx, 19}}));
    stroke(p, polyline({{6 + dx, 16}, {1, 16}}));
}

// Counterpart of plug(), with the cable end fixed at x 31. The left edge is at 20 + dx, so the two
// dx values together decide whether the prongs reach it.
void socket(QPainter& p, qreal dx)
{
    stroke(p, rect(20 + dx, 9, 8, 14, 2));
    stroke(p, polyline({{28 + dx, 16}, {31, 16}}));
}

// Draws a 16-point lamp. disabled takes precedence: the lamp is then a translucent grey disc, and
// color and lit are ignored.
void led(QPainter& p, QColor color, bool lit, bool disabled = false)
{
    const QPointF c(8, 8);
    const qreal r = 6.2;
    if (disabled) {
        p.setPen(QPen(QColor(128, 128, 128), 1.2));
        p.setBrush(QColor(128, 128, 128, 70));
        p.drawEllipse(c, r, r);
        return;
    }
    // The gradient is centred up and left of the disc, at (6.2,6), so the lamp looks lit from the
    // same side as the highlight drawn last.
    QRadialGradient g(c + QPointF(-1.8, -2.0), r * 1.3);
    if (lit) {
        g.setColorAt(0.0, color.lighter(175));
        g.setColorAt(0.45, color);
        g.setColorAt(1.0, color.darker(135));
    } else {
        // Keeps the hue, cuts the saturation and fixes the brightness at 0.38, so unlit lamps are
        // equally dark whatever their colour but can still be told apart.
        const QColor dim = QColor::fromHsvF(color.hsvHueF(), color.hsvSaturationF() * 0.7, 0.38);
        g.setColorAt(0.0, dim.lighter(140));
        g.setColorAt(1.0, dim.darker(130));
    }
    p.setPen(QPen(QColor(90, 90, 90), 1.0));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
    // The pen must go before the highlight is drawn, or the spot would get the grey rim too. The
    // spot is fainter on an unlit lamp.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, lit ? 170 : 60));
    p.drawEllipse(QPointF(6.2, 5.8), 1.8, 1.3);
}

// Base colours only; led() derives the lighter, darker and unlit shades from them.
const QColor kGreen(40, 200, 70), kRed(230, 45, 40), kBlue(50, 130, 240);

// A document sheet in the program's colours, 64 points, with the emblem of its kind.
void documentIcon(QPainter& p, const std::function<void(QPainter&)>& emblem)
{
    // The sheet goes down first, then the fold, the band with its prompt sign, and last the
    // emblem, so each covers what lies beneath it.
    const QPainterPath sheet = polygon({{12, 4}, {40, 4}, {52, 16}, {52, 60}, {12, 60}});
    p.setPen(QPen(QColor(110, 110, 110), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(250, 250, 248));
    p.drawPath(sheet);
    p.setBrush(QColor(220, 224, 228));
    p.drawPath(polygon({{40, 4}, {40, 16}, {52, 16}}));
    QLinearGradient band(0, 36, 0, 56);
    band.setColorAt(0, QColor(48, 110, 160));
    band.setColorAt(1, QColor(22, 58, 92));
    p.setPen(Qt::NoPen);
    p.setBrush(band);
    p.drawRoundedRect(QRectF(17, 34, 30, 22), 4, 4);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(polyline({{22, 40}, {27, 45}, {22, 50}}));
    // The emblem starts with the prompt's white 3-point pen and no brush still set, so it has to
    // choose its own. Free space is the sheet above y 34 and the band to the right of the prompt.
    emblem(p);
}

// Maps each picture name to its size and drawing. The drawings are stored here and run later,
// three times each, once per scale. Only names that main() takes from QUILLMAR_PICTURES are
// written, so an entry here is not enough to add a picture.
std::map<QString, PictureSpec> pictures()
{
    std::map<QString, PictureSpec> m;
    // Shorthand for the common case: 32 points square, black on white. Pictures of another size or
    // in colour are entered in the map directly.
    auto glyph = [&](const char* name, Draw d) { m[QString::fromLatin1(name)] = {32, true, std::move(d)}; };

    m["LEDdisabled"] = {16, false, [](QPainter& p) { led(p, Qt::gray, false, true); }};
    m["LEDgreenON"] = {16, false, [](QPainter& p) { led(p, kGreen, true); }};
    m["LEDgreenOFF"] = {16, false, [](QPainter& p) { led(p, kGreen, false); }};
    m["LEDredON"] = {16, false, [](QPainter& p) { led(p, kRed, true); }};
    m["LEDredOFF"] = {16, false, [](QPainter& p) { led(p, kRed, false); }};
    m["LEDblueON"] = {16, false, [](QPainter& p) { led(p, kBlue, true); }};
    m["LEDblueOFF"] = {16, false, [](QPainter& p) { led(p, kBlue, false); }};

    m["AboutIcon"] = {64, false, [](QPainter& p) {
        QLinearGradient g(0, 4, 0, 60);
        g.setColorAt(0, QColor(48, 110, 160));
        g.setColorAt(1, QColor(22, 58, 92));
        p.setPen(QPen(QColor(110, 110, 110), 1.5));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(4, 4, 56, 56), 12, 12);
        p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(polyline({{16, 20}, {27, 30}, {16, 40}}));
        p.drawLine(QPointF(31, 42), QPointF(46, 42));
        p.setPen(QPen(QColor(140, 230, 160), 2.5, Qt::SolidLine, Qt::RoundCap));
        QPainterPath wave;
        wave.moveTo(14, 51);
        // A zigzag from x 14 to 50 in steps of 6: even steps are at y 53, odd ones at 48.
        for (int i = 0; i <= 36; i += 6)
            wave.lineTo(14 + i, (i / 6) % 2 ? 48 : 53);
        p.drawPath(wave);
    }};

    // Connection settings: lines of "key = value".
    m["DocIcon0"] = {64, false, [](QPainter& p) {
        documentIcon(p, [](QPainter& q) {
            q.setPen(QPen(QColor(90, 90, 90), 2.2, Qt::SolidLine, Qt::RoundCap));
            for (int i = 0; i < 3; ++i) {
                q.drawLine(QPointF(18, 12 + i * 7), QPointF(26, 12 + i * 7));
                // The first value is shorter because its row, at y 12, runs beside the folded
                // corner, which starts at x 40. The other rows are below the fold.
                q.drawLine(QPointF(31, 12 + i * 7), QPointF(i == 0 ? 36 : 44, 12 + i * 7));
            }
            q.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
            q.drawLine(QPointF(31, 50), QPointF(41, 50));
        });
    }};
    // Sessions: two window frames, one behind the other.
    m["DocIcon1"] = {64, false, [](QPainter& p) {
        documentIcon(p, [](QPainter& q) {
            q.setPen(QPen(QColor(90, 90, 90), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // The opaque sheet colour lets the front frame, drawn second, hide the part of the
            // rear frame behind it. Swapping the two rectangles would swap their depth.
            q.setBrush(QColor(250, 250, 248));
            q.drawRect(QRectF(22, 9, 18, 13));
            q.drawRect(QRectF(17, 14, 18, 13));
            q.drawLine(QPointF(17, 18), QPointF(35, 18));
            q.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
            q.drawLine(QPointF(31, 50), QPointF(41, 50));
        });
    }};
    // The About window's badge: a link to the program's web site.
    m["AboutBadge"] = {204, false, [](QPainter& p) {
        p.setPen(QPen(QColor(110, 110, 110), 1.0));
        p.setBrush(QColor(36, 84, 126));
        // The half-point inset keeps the 1-point outline wholly inside the 204x25 picture; on the
        // edge itself half of it would be cut off.
        p.drawRoundedRect(QRectF(0.5, 0.5, 203, 24), 6, 6);
        p.setPen(QPen(Qt::white, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(14, 12.5), 7, 7);
        p.drawEllipse(QRectF(11, 5.5, 6, 14));
        p.drawLine(QPointF(7, 12.5), QPointF(21, 12.5));
        QFont f = p.font();
        // A pixel size is scaled by the painter like the shapes, so the text keeps its proportion
        // to the badge at each scale.
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(28, 0, 172, 25), Qt::AlignVCenter | Qt::AlignLeft, QString::fromLatin1(ResourceNames::AboutBadgeText));
    }, 25};

    // Entered directly because glyph() would make it 32 points; this one is 20, with its lines at
    // y 5, 10 and 15.
    m["quick_menu"] = {20, true, [](QPainter& p) {
        for (int i = 0; i < 3; ++i)
            stroke(p, polyline({{4, 5.0 + i * 5}, {16, 5.0 + i * 5}}), 2.2);
    }};

    glyph("icon_new", [](QPainter& p) {
        page(p, 5, 3, 18, 26);
        stroke(p, polyline({{24, 18}, {24, 30}}));
        stroke(p, polyline({{18, 24}, {30, 24}}));
    });
    glyph("icon_open", [](QPainter& p) {
        stroke(p, polygon({{3, 8}, {12, 8}, {15, 11}, {26, 11}, {26, 15}}) );
        stroke(p, polygon({{3, 8}, {3, 27}, {25, 27}, {30, 15}, {8, 15}, {3, 27}}));
    });
    glyph("icon_save", [](QPainter& p) {
        stroke(p, polygon({{4, 4}, {24, 4}, {28, 8}, {28, 28}, {4, 28}}));
        stroke(p, rect(9, 4, 12, 8));
        stroke(p, rect(9, 18, 14, 10));
    });
    glyph("icon_print", [](QPainter& p) {
        stroke(p, polyline({{9, 11}, {9, 4}, {23, 4}, {23, 11}}));
        stroke(p, rect(3, 11, 26, 12, 2));
        stroke(p, rect(9, 18, 14, 10));
        fill(p, circle(24.5, 15, 1.4));
    });
    glyph("icon_connect", [](QPainter& p) {
        // The prongs end at x 20 and the socket begins at 19, so they meet. In icon_disconnect the
        // shifts of -3 and 2 put them at 17 and 22, leaving a gap of 5.
        plug(p, 0);
        socket(p, -1);
    });
    glyph("icon_disconnect", [](QPainter& p) {
        plug(p, -3);
        socket(p, 2);
        stroke(p, polyline({{16, 6}, {18, 10}}), 1.6);
        stroke(p, polyline({{16, 26}, {18, 22}}), 1.6);
    });
    glyph("icon_port_commands", [](QPainter& p) {
        stroke(p, polygon({{3, 9}, {29, 9}, {26, 23}, {6, 23}}));
        // Two rows of keys, five at x 8 to 24 and four at x 10 to 22, offset by half a step as on
        // a keyboard.
        for (int i = 0; i < 5; ++i)
            fill(p, circle(8 + i * 4, 14, 1.3));
        for (int i = 0; i < 4; ++i)
            fill(p, circle(10 + i * 4, 19, 1.3));
    });
    glyph("icon_port_reset", [](QPainter& p) {
        QPainterPath arc;
        // Moves to the start of the arc first; otherwise arcTo would draw a line to it from the
        // origin. Angles run anticlockwise from three o'clock, so 60 plus 290 ends at 350 and
        // leaves a gap of 70 degrees at the upper right, beside the arrowhead.
        arc.arcMoveTo(QRectF(5, 5, 22, 22), 60);
        arc.arcTo(QRectF(5, 5, 22, 22), 60, 290);
        stroke(p, arc);
        fill(p, polygon({{19, 2}, {27, 7}, {19, 12}}));
    });
    glyph("icon_port_break", [](QPainter& p) {
        stroke(p, polyline({{2, 16}, {11, 16}}));
        stroke(p, polyline({{21, 16}, {30, 16}}));
        fill(p, polygon({{17, 4}, {12, 17}, {16, 17}, {14, 28}, {20, 14}, {16, 14}}));
    });
    glyph("icon_port_flush", [](QPainter& p) {
        stroke(p, polygon({{4, 5}, {28, 5}, {18, 17}, {18, 25}, {14, 28}, {14, 17}}));
    });
    glyph("icon_options", [](QPainter& p) {
        const qreal knobs[3] = {10, 21, 14};
        for (int i = 0; i < 3; ++i) {
            const qreal y = 7 + i * 9;
            stroke(p, polyline({{3, y}, {29, y}}), 2.0);
            p.setPen(glyphPen(2.0));
            // The white knob is drawn after its line and hides the stretch inside it. Neither
            // stroke() nor fill() can do this, as they set no brush or a black one.
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(knobs[i], y), 3.2, 3.2);
        }
    });
    glyph("icon_send_line", [](QPainter& p) {
        textLines(p, 3, 9, 14, 3, 7);
        arrow(p, {19, 16}, {30, 16});
    });
    glyph("icon_send_file", [](QPainter& p) {
        page(p, 3, 3, 18, 26);
        // y grows downwards, so this arrow points up. icon_receive_file swaps the two ends and
        // points down.
        arrow(p, {26, 29}, {26, 13});
    });
    glyph("icon_receive_file", [](QPainter& p) {
        page(p, 3, 3, 18, 26);
        arrow(p, {26, 13}, {26, 29});
    });
    glyph("icon_file_capture", [](QPainter& p) {
        page(p, 3, 3, 18, 26);
        // The white pen straddles the edge of the dot: it leaves 5.5 points of black and clears a
        // ring out to 7.5, which separates the dot from the page lines.
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(23, 23), 6.5, 6.5);
    });
    glyph("icon_record_start", [](QPainter& p) { fill(p, circle(16, 16, 10)); });
    glyph("icon_record_pause", [](QPainter& p) {
        fill(p, rect(8, 6, 6, 20, 1.5));
        fill(p, rect(18, 6, 6, 20, 1.5));
    });
    glyph("icon_record_stop", [](QPainter& p) { fill(p, rect(7, 7, 18, 18, 2)); });
    glyph("icon_views", [](QPainter& p) {
        QPainterPath eye;
        eye.moveTo(2, 16);
        // A quadratic curve goes only halfway to its control point: the lids reach y 9 and 23, not
        // 2 and 30, which leaves room for the pupil of radius 4.5.
        eye.quadTo(16, 2, 30, 16);
        eye.quadTo(16, 30, 2, 16);
        stroke(p, eye);
        fill(p, circle(16, 16, 4.5));
    });
    glyph("icon_ascii", [](QPainter& p) {
        stroke(p, polyline({{3, 27}, {10, 5}, {17, 27}}));
        stroke(p, polyline({{5.5, 19}, {14.5, 19}}));
        stroke(p, polyline({{20, 13}, {29, 13}}), 2.0);
        stroke(p, polyline({{20, 20}, {29, 20}}), 2.0);
        stroke(p, polyline({{20, 27}, {26, 27}}), 2.0);
    });
    glyph("icon_hex", [](QPainter& p) {
        QPainterPath hex;
        for (int i = 0; i < 6; ++i) {
            // Subtracting 90 degrees puts the first corner at the top, (16,3); the others follow
            // at steps of 60.
            const qreal a = (60.0 * i - 90) * M_PI / 180;
            const QPointF pt(16 + 13 * std::cos(a), 16 + 13 * std::sin(a));
            i ? hex.lineTo(pt) : hex.moveTo(pt);
        }
        hex.closeSubpath();
        stroke(p, hex);
        stroke(p, polyline({{13, 10}, {11, 22}}), 1.8);
        stroke(p, polyline({{20, 10}, {18, 22}}), 1.8);
        stroke(p, polyline({{9, 14}, {22, 14}}), 1.8);
        stroke(p, polyline({{8, 18}, {21, 18}}), 1.8);
    });
    glyph("icon_chart", [](QPainter& p) {
        stroke(p, polyline({{4, 3}, {4, 28}, {29, 28}}));
        stroke(p, polyline({{8, 22}, {13, 14}, {18, 19}, {23, 8}, {28, 12}}));
    });
    glyph("icon_wrap_on", [](QPainter& p) {
        stroke(p, polyline({{3, 7}, {27, 7}}), 2.0);
        QPainterPath turn;
        turn.moveTo(3, 15);
        turn.lineTo(23, 15);
        // The arc starts at the top of its box, (23,15), just where the line before it ended, and
        // turns clockwise to (23,23). If the box moves, the neighbouring points must move with it,
        // or a stray joining line appears.
        turn.arcTo(QRectF(18, 15, 10, 8), 90, -180);
        turn.lineTo(13, 23);
        stroke(p, turn, 2.0);
        stroke(p, polyline({{17, 19}, {13, 23}, {17, 27}}), 2.0);
        stroke(p, polyline({{3, 23}, {8, 23}}), 2.0);
    });
    glyph("icon_wrap_off", [](QPainter& p) {
        stroke(p, polyline({{3, 8}, {20, 8}}), 2.0);
        stroke(p, polyline({{3, 16}, {14, 16}}), 2.0);
        stroke(p, polyline({{3, 24}, {18, 24}}), 2.0);
        stroke(p, polyline({{23, 4}, {23, 28}}), 1.6);
        // The arrow runs through the margin line at x 23, to show text going past the edge.
        arrow(p, {18, 16}, {30, 16}, 4);
    });
    glyph("icon_display_pause", [](QPainter& p) {
        monitor(p);
        fill(p, rect(11, 9, 3.5, 10));
        fill(p, rect(17.5, 9, 3.5, 10));
    });
    glyph("icon_display_resume", [](QPainter& p) {
        monitor(p);
        fill(p, polygon({{12, 8.5}, {22, 14}, {12, 19.5}}));
    });
    glyph("icon_timestamps_on", [](QPainter& p) { clockFace(p); });
    glyph("icon_timestamps_off", [](QPainter& p) {
        clockFace(p);
        stroke(p, polyline({{5, 27}, {27, 5}}));
    });
    glyph("icon_clear_data", [](QPainter& p) {
        stroke(p, polyline({{5, 8}, {27, 8}}));
        stroke(p, polyline({{12, 8}, {12, 4}, {20, 4}, {20, 8}}));
        stroke(p, polygon({{8, 8}, {10, 29}, {22, 29}, {24, 8}}));
        stroke(p, polyline({{13.5, 13}, {14, 24}}), 1.6);
        stroke(p, polyline({{18.5, 13}, {18, 24}}), 1.6);
    });
    glyph("icon_macros", [](QPainter& p) {
        QPainterPath left;
        left.moveTo(11, 4);
        left.cubicTo(6, 4, 9, 14, 4, 16);
        left.cubicTo(9, 18, 6, 28, 11, 28);
        stroke(p, left);
        // Mirror image of the left brace about x 16 (each x becomes 32 - x), so a change to one
        // needs the same change in the other.
        QPainterPath right;
        right.moveTo(21, 4);
        right.cubicTo(26, 4, 23, 14, 28, 16);
        right.cubicTo(23, 18, 26, 28, 21, 28);
        stroke(p, right);
        fill(p, polygon({{13, 11}, {20, 16}, {13, 21}}));
    });
    glyph("icon_help", [](QPainter& p) {
        stroke(p, circle(16, 16, 13));
        QPainterPath q;
        q.moveTo(11.5, 12.5);
        q.cubicTo(11.5, 6.5, 20.5, 6.5, 20.5, 12);
        q.cubicTo(20.5, 15.5, 16, 15.5, 16, 19.5);
        stroke(p, q, 2.4);
        fill(p, circle(16, 24, 1.7));
    });
    return m;
}

// Writes one picture at the three scales and stops at the first failure; files already written
// stay in the folder.
bool writePicture(const QDir& out, const QString& name, const PictureSpec& spec)
{
    static const char* const suffixes[] = {".png", "@2x.png", "@3x.png"};
    for (int scale = 1; scale <= 3; ++scale) {
        const int height = spec.height > 0 ? spec.height : spec.size;
        QImage image(spec.size * scale, height * scale, QImage::Format_ARGB32_Premultiplied);
        // The fill is required, as a new QImage has undefined contents. It also sets the ground:
        // opaque white for glyphs, transparent for coloured pictures.
        image.fill(spec.glyph ? Qt::white : Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        spec.draw(p);
        // Painting has to end before the image is converted or saved, since the painter is still
        // attached to it.
        p.end();
        // Glyphs carry only black, white and the greys of smoothed edges, so one 8-bit channel
        // without alpha holds them in full.
        if (spec.glyph)
            image = image.convertToFormat(QImage::Format_Grayscale8);
        if (!image.save(out.filePath(name + suffixes[scale - 1]), "PNG"))
            return false;
    }
    return true;
}

// 16-bit mono PCM at 44.1 kHz; each tone has a short attack and an exponential decay.
struct Tone {
    // decay is a rate per second: 14 over 0.16 s lets a tone fall to exp(-2.24), about a tenth of
    // its starting level.
    double hz, seconds, decay;
};

// Plays the tones one after another, not mixed. All samples are gathered in memory first, because
// the header in front of them states their size.
bool writeWav(const QString& path, const QList<Tone>& tones, double volume)
{
    const int rate = 44100;
    QByteArray pcm;
    for (const Tone& t : tones) {
        // Rounds down: 0.035 s gives 1543 samples, not 1543.5.
        const int n = int(t.seconds * rate);
        for (int i = 0; i < n; ++i) {
            const double time = double(i) / rate;
            // Both ramps last 4 ms, about 176 samples, and bring the level to zero at the two ends
            // of a tone. Without them the jump at the start, at the end or between two tones would
            // be heard as a click.
            const double attack = std::min(1.0, time / 0.004);
            const double tail = std::min(1.0, (t.seconds - time) / 0.004);
            const double env = attack * tail * std::exp(-t.decay * time);
            // The second sine adds the octave at a quarter of the strength. The sum stays within
            // 1.25 times the volume, so at 0.5 it cannot pass 0.625, and clipping is possible only
            // above a volume of 0.8.
            const double s = volume * env * (std::sin(2 * M_PI * t.hz * time) + 0.25 * std::sin(4 * M_PI * t.hz * time));
            // The clamp has to come before the narrowing, because a value beyond 16 bits would
            // wrap round to the opposite sign.
            const qint16 v = qint16(std::lround(std::clamp(s, -1.0, 1.0) * 32767));
            char bytes[2];
            qToLittleEndian(v, bytes);
            pcm.append(bytes, 2);
        }
    }
    // WAV numbers are little-endian, so the bytes are put in order explicitly and do not depend on
    // the build machine.
    auto u32 = [](quint32 v) { char b[4]; qToLittleEndian(v, b); return QByteArray(b, 4); };
    auto u16 = [](quint16 v) { char b[2]; qToLittleEndian(v, b); return QByteArray(b, 2); };
    // 36 counts what follows the size field before the samples: 4 bytes for "WAVE", 24 for the
    // format chunk and 8 for the data chunk's header. The byte rate, the frame size 2 and the
    // depth 16 all follow from mono 16-bit samples and must change together.
    QByteArray wav = "RIFF" + u32(36 + pcm.size()) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(rate)
                     + u32(rate * 2) + u16(2) + u16(16) + "data" + u32(pcm.size()) + pcm;
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(wav) == wav.size();
}

}  // namespace

// Writes all pictures, then all sounds. Returns 2 for wrong arguments and 1 at the first failure,
// so that the calling build can stop.
int main(int argc, char** argv)
{
    // Must be set before the application object is made, which is when Qt picks its platform
    // plugin. With "offscreen" no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application object is made, since Qt removes the options it recognises
    // from argc and argv.
    if (argc != 2) {
        qCritical("usage: %s <output folder>", argv[0]);
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    // Creates the folder with any missing parents, and also succeeds if it already exists.
    if (!out.mkpath(QStringLiteral("."))) {
        qCritical("cannot create %s", argv[1]);
        return 1;
    }

    const auto specs = pictures();
    // The macro turns each entry of the list into a string. The list decides what is written: a
    // name without a drawing ends the run with an error, and a drawing whose name is not listed is
    // skipped.
    const QStringList names{
#define NAME(n) QStringLiteral(#n),
        QUILLMAR_PICTURES(NAME)
#undef NAME
    };
    for (const QString& name : names) {
        const auto it = specs.find(name);
        if (it == specs.end()) {
            qCritical("no drawing for picture %s", qPrintable(name));
            return 1;
        }
        if (!writePicture(out, name, it->second)) {
            qCritical("cannot write picture %s", qPrintable(name));
            return 1;
        }
    }

    // Each tone is frequency, length and decay. SendTextDone has two, so it rises from 660 to 990
    // Hz and lasts 0.33 s in all.
    const std::map<QString, QList<Tone>> sounds{
        {"TerminalBeep", {{880, 0.16, 14}}},
        {"telemetry", {{1500, 0.035, 40}}},
        {"SendTextDone", {{660, 0.11, 10}, {990, 0.22, 9}}},
    };
    const QStringList soundNames{
#define NAME(n) QStringLiteral(#n),
        QUILLMAR_SOUNDS(NAME)
#undef NAME
    };
    for (const QString& name : soundNames) {
        const auto it = sounds.find(name);
        // The test for a missing entry must stay first, as it->second may not be read at the end
        // of the map. An unknown name and a failed write give the same message.
        if (it == sounds.end() || !writeWav(out.filePath(name + ".wav"), it->second, 0.5)) {
            qCritical("cannot write sound %s", qPrintable(name));
            return 1;
        }
    }
    return 0;
}
