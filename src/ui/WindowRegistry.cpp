/*
 * Keeps the window order by filtering the application's events: show and activation move a window
 * to the front, hiding takes it out, and the filter lets each event pass on. frontToBack() checks
 * that order against Globals::Windows() at each call, so an entry that is no longer open does not
 * reach the caller. Before a window enters the list, by addTerminal(), bringToFront() or the
 * filter, watch() must run, because it takes presence in the list to mean that the destroyed
 * handler is connected.
 */
#include "ui/WindowRegistry.h"

#include "prefs/AppServices.h"
#include "ui/Globals.h"
#include "ui/RegisteredTerminal.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

namespace {

// Top-level windows count; menus, tool tips and the desktop do not.
bool isListedWindow(const QWidget* w)
{
    if (!w || !w->isWindow())
        return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop;
}

} // namespace

WindowRegistry::WindowRegistry(QObject* parent) : QObject(parent)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

WindowRegistry::~WindowRegistry()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

WindowRegistry* WindowRegistry::current()
{
    if (AppServices* app = AppServices::current())
        if (WindowRegistry* windows = app->windowRegistry())
            return windows;
    // The fallback is a child of the application object. When that object is deleted the pointer
    // turns null, so a later application gets a new registry instead of a dangling one.
    static QPointer<WindowRegistry> own;
    if (!own && QCoreApplication::instance())
        own = new WindowRegistry(QCoreApplication::instance());
    return own;
}

int WindowRegistry::addTerminal(QWidget* window)
{
    if (!window)
        return -1;
    watch(window);
    return int(m_list.addTerminal(window));
}

void WindowRegistry::removeTerminal(const QWidget* window)
{
    m_list.removeTerminal(window);
}

QList<QWidget*> WindowRegistry::terminalsKeptOnTop() const
{
    QList<QWidget*> out;
    for (QWidget* w : terminals())
        if (const auto* t = dynamic_cast<const RegisteredTerminal*>(w); t && t->keptOnTop())
            out << w;
    return out;
}

QList<QWidget*> WindowRegistry::frontToBack() const
{
    const QList<QWidget*> open = Globals::Windows();
    QList<QWidget*> out;
    for (QWidget* w : m_list.frontToBack())
        if (open.contains(w))
            out << w;
    // Windows without a place in the order go last: with C, A in the list and A, B, C open, the
    // result is C, A, B.
    for (QWidget* w : open)
        if (!out.contains(w))
            out << w;
    return out;
}

void WindowRegistry::bringToFront(QWidget* window)
{
    if (!window)
        return;
    Globals::BringToFront(window);
    if (isListedWindow(window)) {
        watch(window);
        m_list.raise(window);
    }
}

bool WindowRegistry::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // This runs for every event in the program, so the cheap type test comes before the cast.
    if (type != QEvent::WindowActivate && type != QEvent::Show && type != QEvent::Hide)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !widget->isWindow())
        return false;
    // Shown or hidden without taking the keyboard (such as shown again after its flags
    // changed), a window keeps its place.
    if (type != QEvent::WindowActivate && widget->testAttribute(Qt::WA_ShowWithoutActivating))
        return false;
    if (type == QEvent::Hide) {
        m_list.lower(widget);
    } else if (isListedWindow(widget)) {
        watch(widget);
        m_list.raise(widget);
    }
    return false;
}

void WindowRegistry::watch(QWidget* window)
{
    // Without this test, each further show or activation would connect one more handler for the
    // same window.
    if (m_list.contains(window))
        return;
    // The pointer is only compared once the window has gone.
    connect(window, &QObject::destroyed, this, [this, window] { m_list.forget(window); });
}
