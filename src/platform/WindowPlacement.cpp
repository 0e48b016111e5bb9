#include "platform/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QRect keptInside(const QRect& frame, const QRect& area)
{
    if (!area.isValid())
        return frame;
    QRect r = frame;
    // Right and bottom first, so an oversized frame ends on the left and top edges.
    r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() - r.width() + 1)));
    r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() - r.height() + 1)));
    return r;
}

void placeWindow(QWidget* window, const QPoint& topLeft)
{
    if (!window)
        return;
    // Before it is first shown a window has no frame yet; its own size stands for it.
    const QSize size = window->isVisible() ? window->frameGeometry().size() : window->size();
    const QRect wanted(topLeft, size);
    const QScreen* screen = QGuiApplication::screenAt(wanted.center());
    if (!screen)
        screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect placed = screen ? keptInside(wanted, screen->availableGeometry()) : wanted;
    window->move(placed.topLeft());
}
