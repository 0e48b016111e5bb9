// WindowCascade: where a new window goes so that it hides no window of its kind already on
// screen. A place is taken while another window's corner lies less than a step away on both
// axes (the new window would cover its title bar); the window then goes a step down and to
// the right, as often as needed. Where the next step leaves no room for the whole window it
// is made smaller, down to its minimum, and steps on, so each title bar stays in view; only
// when that runs out too does it start along the next diagonal from the area's top left
// corner. Places are client-area rectangles, as QWidget::geometry, and the area is where
// client areas may lie.
//
//   window->setGeometry(WindowCascade::freePlace(window->geometry(), window->minimumSize(), others, area));
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace WindowCascade {

constexpr int kStep = 28;

// `wanted` when its corner is free; else the first free corner down the diagonal from it
// where the whole window fits the area, then where it fits made smaller (no smaller than
// `minimum`), then the same along the diagonals that start on the area's top edge, whole
// and then smaller; `wanted` when the area has no such corner.
QRect freePlace(const QRect& wanted, const QSize& minimum, const QList<QPoint>& others, const QRect& area,
                int step = kStep);

}  // namespace WindowCascade
