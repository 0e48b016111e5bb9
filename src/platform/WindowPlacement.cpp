#include "platform/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// How often, and how far apart, a frame caught while the desktop still fits it is read again.
constexpr int kFrameRechecks = 20;
constexpr int kFrameRecheckMs = 100;

// Makes the window smaller to fit the area, down to its minimum size, then moves it as little
// as needed to lie inside, its frame counted as given.
void fitInside(QWidget* window, const QMargins& frame, const QRect& area)
{
    const QSize size = window->size().boundedTo(area.size().shrunkBy(frame)).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
    const QPoint corner(frame.left(), frame.top());
    const QRect placed = keptInside(QRect(window->geometry().topLeft() - corner, window->size().grownBy(frame)), area);
    window->setGeometry(QRect(placed.topLeft() + corner, window->size()));
}

// Watches a window until it is first exposed: by then the desktop has placed and framed it.
class FirstExposure : public QObject {
public:
    explicit FirstExposure(QWidget* window) : QObject(window), m_window(window) { setObjectName(name()); }
    // One watch per window, however often it is shown before it is on screen.
    static QString name() { return QStringLiteral("FirstExposure"); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && m_window && m_window->windowHandle() == watched
            && m_window->windowHandle()->isExposed()) {
            watched->removeEventFilter(this);
            setObjectName(QString());  // done: a later show watches anew
            // Not from within the exposure: the move and resize go through the event loop.
            QTimer::singleShot(0, m_window, [window = m_window] { keepFrameOnScreen(window); });
            deleteLater();
        }
        return false;
    }

    static void keepFrameOnScreen(QWidget* window, int rechecks = kFrameRechecks)
    {
        if (!window || !window->isVisible())
            return;
        // A frame the desktop is still fitting to the window is kept inside as it reads now
        // and looked at again a little later.
        const FrameReading reading = readFrame(window);
        if (rechecks > 0 && reading.fitting)
            QTimer::singleShot(kFrameRecheckMs, window, [window = QPointer<QWidget>(window), rechecks] {
                keepFrameOnScreen(window, rechecks - 1);
            });
        const QMargins frame = reading.frame;
        const QRect client = window->geometry();
        const QScreen* screen = screenFor(window, client.marginsAdded(frame));
        if (!screen)
            return;
        const QRect area = screen->availableGeometry();
        if (area.contains(client.marginsAdded(frame)))
            return;
        // Smaller where the desktop put it, then, if need be, moved as little as possible.
        const QSize room(area.x() + area.width() - frame.right() - client.x(),
                         area.y() + area.height() - frame.bottom() - client.y());
        const QSize size = client.size().boundedTo(room).expandedTo(window->minimumSize()).expandedTo(QSize(1, 1));
        if (size != client.size())
            window->resize(size);
        if (area.contains(window->geometry().marginsAdded(frame)))
            return;
        // By the frame as read, the desktop's own, where it has one: a rule's guess made
        // before the desktop framed the window may be wrong (twm gives a dialog only its
        // border, no title bar).
        if (frame.isNull()) {
            fitToScreen(window);
            keepOnScreen(window);
        } else {
            fitInside(window, frame, area);
        }
    }

private:
    QPointer<QWidget> m_window;
};

}  // namespace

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

FrameReading readFrame(const QMargins& reported, qreal scale)
{
    // Read while the window manager is still fitting its frame to a resized window, an edge
    // can come out negative (the window reaching past its frame): such an edge counts as the
    // border the sides have.
    FrameReading r;
    r.fitting = reported.left() < 0 || reported.top() < 0 || reported.right() < 0 || reported.bottom() < 0;
    const int border = std::max({reported.left(), reported.right(), 0});
    const auto edge = [border](int e) { return e < 0 ? border : e; };
    QMargins frame(edge(reported.left()), edge(reported.top()), edge(reported.right()), edge(reported.bottom()));
    // At a fractional scale the frame's edges and the window's own are rounded to whole
    // pixels either way: a pixel more on each side the frame has keeps it inside.
    if (scale != std::floor(scale))
        frame = QMargins(frame.left() ? frame.left() + 1 : 0, frame.top() ? frame.top() + 1 : 0,
                         frame.right() ? frame.right() + 1 : 0, frame.bottom() ? frame.bottom() + 1 : 0);
    r.frame = frame;
    return r;
}

FrameReading readFrame(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    return readFrame(handle ? handle->frameMargins() : QMargins(), window->devicePixelRatioF());
}

QMargins reportedFrame(const QWidget* window)
{
    return readFrame(window).frame;
}

QMargins frameAllowance(const QWidget* window)
{
    QMargins frame = reportedFrame(window);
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

void placeCentred(QWidget* window, const QPoint& centre)
{
    const QSize frame = window->size().grownBy(frameAllowance(window));
    placeWindow(window, centre - QPoint(frame.width() / 2, frame.height() / 2));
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

void keepOnScreenWhenShown(QWidget* window)
{
    QWindow* handle = window ? window->windowHandle() : nullptr;
    if (!handle)
        return;
    if (handle->isExposed())
        QTimer::singleShot(0, window, [window = QPointer<QWidget>(window)] { FirstExposure::keepFrameOnScreen(window); });
    else if (!window->findChild<QObject*>(FirstExposure::name(), Qt::FindDirectChildrenOnly))
        handle->installEventFilter(new FirstExposure(window));
}

bool ShownWindowsOnScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow())
        return false;
    switch (window->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
        keepOnScreenWhenShown(window);
        break;
    default:  // menus and other pop-ups, tool tips, splash screens: placed by who shows them
        break;
    }
    return false;
}
