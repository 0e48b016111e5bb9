/*
 * Watches a window through an event filter and its destroyed signal; whichever comes first queues
 * the step and retires the watcher.
 */
#include "ui/WhenGone.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

class GoneWatcher final : public QObject {
public:
    GoneWatcher(QWidget* window, QObject* context, std::function<void()> then) : QObject(context), m_then(std::move(then))
    {
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this, &GoneWatcher::gone);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            gone();
        return false;
    }

private:
    void gone()
    {
        // A hidden window may be deleted before deleteLater takes effect, which would run the step
        // twice.
        if (m_done)
            return;
        m_done = true;
        // The parent is the context, so its deletion cancels a step still queued.
        QTimer::singleShot(0, parent(), m_then);
        deleteLater();
    }

    std::function<void()> m_then;
    bool m_done = false;
};

}  // namespace

void whenGone(QWidget* window, QObject* context, std::function<void()> then)
{
    new GoneWatcher(window, context, std::move(then));
}
