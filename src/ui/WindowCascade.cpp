#include "ui/WindowCascade.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace WindowCascade {

namespace {

class Grid {
public:
    Grid(const QList<QPoint>& others, const QRect& area, int step)
        : m_others(others),
          m_area(area),
          m_end(area.x() + area.width(), area.y() + area.height()),
          m_step(step),
          // A window blocks at most two corners of a diagonal and four of the grid, so 6 per
          // window + 1 corners with room are enough for each search.
          m_enough(6 * others.size() + 1)
    {
    }

    bool taken(const QPoint& p) const
    {
        return std::any_of(m_others.cbegin(), m_others.cend(), [&](const QPoint& o) {
            return std::abs(o.x() - p.x()) < m_step && std::abs(o.y() - p.y()) < m_step;
        });
    }

    // The first free corner with room for `size`, down the diagonal from `from`.
    std::optional<QPoint> onDiagonal(QPoint from, const QSize& size) const
    {
        qsizetype budget = m_enough;
        return down(from, size, budget);
    }

    // The first free corner with room for `size`, down the diagonals that start along the
    // area's top edge: a grid a step wide.
    std::optional<QPoint> fromTopEdge(const QSize& size) const
    {
        qsizetype budget = m_enough;
        for (QPoint start = m_area.topLeft(); budget > 0 && hasRoom(start, size); start.rx() += m_step)
            if (const std::optional<QPoint> p = down(start, size, budget))
                return p;
        return std::nullopt;
    }

    // The window's size where it fits the area at p.
    QSize roomAt(const QPoint& p, const QSize& size) const
    {
        return size.boundedTo(QSize(m_end.x() - p.x(), m_end.y() - p.y()));
    }

private:
    bool hasRoom(const QPoint& p, const QSize& size) const
    {
        return p.x() + size.width() <= m_end.x() && p.y() + size.height() <= m_end.y();
    }

    std::optional<QPoint> down(QPoint p, const QSize& size, qsizetype& budget) const
    {
        for (; budget > 0 && hasRoom(p, size); p += QPoint(m_step, m_step), --budget)
            if (!taken(p))
                return p;
        return std::nullopt;
    }

    const QList<QPoint>& m_others;
    QRect m_area;
    QPoint m_end;
    int m_step;
    qsizetype m_enough;
};

}  // namespace

QRect freePlace(const QRect& wanted, const QSize& minimum, const QList<QPoint>& others, const QRect& area, int step)
{
    if (step <= 0 || !area.isValid())
        return wanted;
    const Grid grid(others, area, step);
    if (!grid.taken(wanted.topLeft()))
        return wanted;
    const QSize whole = wanted.size();
    const QSize least = minimum.boundedTo(whole);
    const QPoint next = wanted.topLeft() + QPoint(step, step);
    std::optional<QPoint> p = grid.onDiagonal(next, whole);
    if (!p)
        p = grid.onDiagonal(next, least);
    if (!p)
        p = grid.fromTopEdge(whole);
    if (!p)
        p = grid.fromTopEdge(least);
    return p ? QRect(*p, grid.roomAt(*p, whole)) : wanted;
}

}  // namespace WindowCascade
