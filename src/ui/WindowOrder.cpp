/*
 * Keeps a front-to-back list of top-level windows, fed by an event filter on the application:
 * showing or activating a window moves it to the front, hiding it takes it out. The list lives in
 * a single tracker owned by the application, and frontToBack() checks it against the windows that
 * Globals reports as open. Events from before the first call are not recorded, so track() belongs
 * early.
 */
#include "ui/WindowOrder.h"

#include "ui/Globals.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

class WindowOrderTracker : public QObject {
public:
    QList<QPointer<QWidget>> order;  // front first

    void moveToFront(QWidget* window)
    {
        order.removeAll(QPointer<QWidget>(window));
        order.prepend(window);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::WindowActivate && type != QEvent::Show && type != QEvent::Hide)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->isWindow())
            return false;
        if (type == QEvent::Hide)
            order.removeAll(QPointer<QWidget>(widget));
        else
            moveToFront(widget);
        return false;
    }
};

WindowOrderTracker* windowOrderTracker()
{
    static QPointer<WindowOrderTracker> tracker;
    // Without an application object this yields null, which the callers check for.
    if (!tracker && QCoreApplication::instance()) {
        tracker = new WindowOrderTracker;
        tracker->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(tracker);
    }
    return tracker;
}

} // namespace

namespace WindowOrder {

void track()
{
    windowOrderTracker();
}

QList<QWidget*> frontToBack()
{
    const QList<QWidget*> open = Globals::Windows();
    QList<QWidget*> out;
    if (WindowOrderTracker* tracker = windowOrderTracker()) {
        // Pointers to deleted windows have turned null by themselves and are cleared out here.
        tracker->order.removeAll(nullptr);
        for (const QPointer<QWidget>& w : tracker->order)
            if (open.contains(w.data()))
                out << w.data();
    }
    // Open windows the tracker has not seen go last, in the order Globals gives them.
    for (QWidget* w : open)
        if (!out.contains(w))
            out << w;
    return out;
}

void bringToFront(QWidget* window)
{
    if (!window)
        return;
    Globals::BringToFront(window);
    // Recorded at once, without waiting for an activation event.
    if (WindowOrderTracker* tracker = windowOrderTracker())
        tracker->moveToFront(window);
}

} // namespace WindowOrder
