/*
 * The paint handler builds a triangle around the widget's centre, sized from its shorter side, so
 * a resize or a new direction needs no stored geometry.
 */
#include "controls/PopupArrow.h"

#include <QPainter>
#include <QPolygonF>

PopupArrow::PopupArrow(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void PopupArrow::setFacingDirection(int code)
{
    m_facing = code;
    update();
}

void PopupArrow::paintEvent(QPaintEvent*)
{
    const qreal w = width(), h = height();
    // A 20 by 20 widget gives s = 7: a base 14 long and a height of 7.
    const qreal s = std::min(w, h) * 0.35;  // half the triangle's base
    const QPointF c(w / 2, h / 2);
    QPolygonF t;
    switch (m_facing) {
    case 1: t << c + QPointF(-s, s / 2) << c + QPointF(s, s / 2) << c + QPointF(0, -s / 2); break;
    case 2: t << c + QPointF(s / 2, -s) << c + QPointF(s / 2, s) << c + QPointF(-s / 2, 0); break;
    case 3: t << c + QPointF(-s / 2, -s) << c + QPointF(-s / 2, s) << c + QPointF(s / 2, 0); break;
    // The setter stores its code unchecked, so any value other than 1, 2 or 3 points down as well.
    default: t << c + QPointF(-s, -s / 2) << c + QPointF(s, -s / 2) << c + QPointF(0, s / 2); break;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::WindowText));
    p.drawPolygon(t);
}
