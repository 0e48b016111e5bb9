// WindowCascade: where a new window goes so that it hides no window of its kind already on
// screen. A place is taken while another window's corner lies less than a step away on both
// axes (the new window would cover its title bar); the window then goes a step down and to
// the right, as often as needed, and along the next diagonal from the area's top left corner
// when it would leave the area. Positions are client-area corners, as QWidget::geometry.
//
//   const QPoint corner = WindowCascade::freeCorner(wanted, window->size(), others, screen->availableGeometry());
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace WindowCascade {

constexpr int kStep = 28;

// `wanted` when it is free, else the first free corner as above; `wanted` when the area has
// no free corner for a window of that size.
QPoint freeCorner(const QPoint& wanted, const QSize& size, const QList<QPoint>& others, const QRect& area,
                  int step = kStep);

}  // namespace WindowCascade
