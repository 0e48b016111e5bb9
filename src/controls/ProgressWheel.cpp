/*
 * A timer that runs between show and hide advances a step counter, and each paint draws all the
 * spokes with an opacity that depends on their distance from that step.
 */
#include "controls/ProgressWheel.h"

#include <QPainter>

namespace {
constexpr int Spokes = 8;
}

ProgressWheel::ProgressWheel(QWidget* parent) : QWidget(parent)
{
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % Spokes;
        update();
    });
}

void ProgressWheel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    const QColor base = palette().color(QPalette::WindowText);
    for (int i = 0; i < Spokes; ++i) {
        QColor c = base;
        // Adding Spokes keeps the remainder from going negative. At m_step 3, spoke 3 yields 0 and
        // alpha 0.15, while spoke 2 yields 7 and alpha 1.
        c.setAlphaF(0.15 + 0.85 * ((i + Spokes - m_step) % Spokes) / (Spokes - 1));
        p.setPen(QPen(c, qMax<qreal>(1.5, side / 8), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.45));
        p.rotate(360.0 / Spokes);
    }
}

void ProgressWheel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void ProgressWheel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}
