// AnchorSurface: the content area of a terminal window. Its controls are placed at fixed
// positions (designed for 700 x 480) and each keeps its distance to the edges it is
// anchored to when the area is resized: anchored left and right it stretches, right only
// it moves, likewise vertically. A control that code moves or resizes keeps its new
// distances from then on.
// The distances are kept from the size the controls were last laid out for (laidOutSize()),
// not from the old size a resize event reports: resizes of a hidden area reach it as one
// event with no old size when it is shown, and that event still moves the controls.
//
//   surface->anchor(label, Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge);
#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

class AnchorSurface : public QWidget {
    Q_OBJECT
public:
    explicit AnchorSurface(QWidget* parent = nullptr);

    void anchor(QWidget* control, Qt::Edges edges);
    Qt::Edges anchors(const QWidget* control) const;

    // The size the controls' geometry is for: the area's size at its last resize event (or
    // at the first anchor()). A control placed later is placed for this size.
    QSize laidOutSize() const { return m_laidOut; }

    // The rectangle after the area grew by delta (negative shrinks).
    static QRect anchoredRect(const QRect& rect, Qt::Edges edges, const QSize& delta);

signals:
    void resized();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Entry {
        QPointer<QWidget> control;
        Qt::Edges edges;
        QRect logical;  // where the control would be without size limits
        QRect applied;  // what it got
    };
    QList<Entry> m_entries;
    QSize m_laidOut;
};
