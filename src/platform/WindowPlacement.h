// WindowPlacement: the last step of every rule that places a window. The rule picks a
// top-left corner (over its opener, centred on it, ...); placeWindow moves the window there
// and then as little as needed to lie wholly inside the available area of its screen (the
// screen without its panels), so no dialog opens above the top of the screen or off a side.
//
//   placeWindow(dialog, QPoint(host.left() + (host.width() - dialog->width()) / 2, host.top() + 15));
#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

// The frame moved into the area. A frame wider or taller than the area keeps its left or
// top edge on the area's.
QRect keptInside(const QRect& frame, const QRect& area);

// Moves the window's frame to topLeft, then into the available area of the screen under the
// middle of the frame at that place (else the window's own screen, else the primary one).
void placeWindow(QWidget* window, const QPoint& topLeft);
