#include "platform/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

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

QMargins frameAllowance(const QWidget* window)
{
    QMargins frame;
    if (const QWindow* handle = window->windowHandle())
        frame = handle->frameMargins();
    const int titleBar = 2 * window->fontMetrics().height() + 4;
    frame.setTop(std::max(frame.top(), titleBar));
    return frame;
}

QScreen* screenFor(const QWidget* window, const QRect& frame)
{
    if (QScreen* screen = QGuiApplication::screenAt(frame.center()))
        return screen;
    return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

void placeWindow(QWidget* window, const QPoint& topLeft)
{
    if (!window)
        return;
    const QMargins frame = frameAllowance(window);
    const QRect wanted(topLeft, window->size().grownBy(frame));
    const QScreen* screen = screenFor(window, wanted);
    const QRect placed = screen ? keptInside(wanted, screen->availableGeometry()) : wanted;
    // The client area's own geometry: a move() before the desktop has framed the window
    // would put the client area, not the frame, at the corner. The size stays as it was
    // set (or not yet set).
    const bool sized = window->testAttribute(Qt::WA_Resized);
    window->setGeometry(QRect(placed.topLeft() + QPoint(frame.left(), frame.top()), window->size()));
    window->setAttribute(Qt::WA_Resized, sized);
}

void keepOnScreen(QWidget* window)
{
    const QMargins frame = frameAllowance(window);
    placeWindow(window, window->geometry().topLeft() - QPoint(frame.left(), frame.top()));
}

void fitToScreen(QWidget* window)
{
    const QMargins frame = frameAllowance(window);
    const QScreen* screen = screenFor(window, window->geometry().marginsAdded(frame));
    if (!screen)
        return;
    const QSize most = screen->availableGeometry().size().shrunkBy(frame);
    const QSize size = window->size().boundedTo(most).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
}
