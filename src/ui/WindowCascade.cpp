#include "ui/WindowCascade.h"

#include <algorithm>
#include <cstdlib>

namespace WindowCascade {

QPoint freeCorner(const QPoint& wanted, const QSize& size, const QList<QPoint>& others, const QRect& area, int step)
{
    if (step <= 0)
        return wanted;
    const auto taken = [&](const QPoint& p) {
        return std::any_of(others.cbegin(), others.cend(), [&](const QPoint& o) {
            return std::abs(o.x() - p.x()) < step && std::abs(o.y() - p.y()) < step;
        });
    };
    const auto fits = [&](const QPoint& p) {
        return p.x() + size.width() <= area.x() + area.width() && p.y() + size.height() <= area.y() + area.height();
    };
    if (!taken(wanted))
        return wanted;
    // Down the diagonal from the wanted corner, then down the diagonals that start along the
    // area's top edge: a grid a step wide. A window blocks at most two corners of the first
    // diagonal and four of the grid, so 6 per window + 1 corners that fit are enough.
    qsizetype tried = 0;
    const qsizetype enough = 6 * others.size() + 1;
    for (int diagonal = -1; area.isValid() && tried < enough; ++diagonal) {
        QPoint p = diagonal < 0 ? wanted + QPoint(step, step) : area.topLeft() + QPoint(diagonal * step, 0);
        if (diagonal >= 0 && !fits(p))
            break;  // the area's top edge is used up
        for (; fits(p) && tried < enough; p += QPoint(step, step), ++tried)
            if (!taken(p))
                return p;
    }
    return wanted;
}

}  // namespace WindowCascade
