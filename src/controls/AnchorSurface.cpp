#include "controls/AnchorSurface.h"

#include <QResizeEvent>

AnchorSurface::AnchorSurface(QWidget* parent) : QWidget(parent), m_laidOut(size()) {}

void AnchorSurface::anchor(QWidget* control, Qt::Edges edges)
{
    // The first control is placed for the size the area has now.
    if (m_entries.isEmpty())
        m_laidOut = size();
    m_entries.append({control, edges, control->geometry(), control->geometry()});
}

Qt::Edges AnchorSurface::anchors(const QWidget* control) const
{
    for (const Entry& e : m_entries)
        if (e.control == control)
            return e.edges;
    return {};
}

QRect AnchorSurface::anchoredRect(const QRect& rect, Qt::Edges edges, const QSize& delta)
{
    QRect r = rect;
    if (edges.testFlag(Qt::RightEdge)) {
        if (edges.testFlag(Qt::LeftEdge))
            r.setWidth(r.width() + delta.width());
        else
            r.translate(delta.width(), 0);
    }
    if (edges.testFlag(Qt::BottomEdge)) {
        if (edges.testFlag(Qt::TopEdge))
            r.setHeight(r.height() + delta.height());
        else
            r.translate(0, delta.height());
    }
    return r;
}

void AnchorSurface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize delta = event->size() - m_laidOut;
    m_laidOut = event->size();
    if (!delta.isNull()) {
        for (Entry& e : m_entries) {
            if (!e.control)
                continue;
            // A control moved by code since the last resize starts from where it is now.
            if (e.control->geometry() != e.applied)
                e.logical = e.control->geometry();
            e.logical = anchoredRect(e.logical, e.edges, delta);
            // Shrunk past nothing it shows as nothing; the logical rectangle keeps the rest.
            QRect shown = e.logical;
            shown.setWidth(qMax(0, shown.width()));
            shown.setHeight(qMax(0, shown.height()));
            e.control->setGeometry(shown);
            e.applied = e.control->geometry();
        }
    }
    emit resized();
}
