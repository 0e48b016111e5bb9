#include "ui/KeyOrder.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <utility>

bool KeyOrder::notify(QObject* receiver, QEvent* event, const Deliver& deliver)
{
    const QEvent::Type type = event->type();
    const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease;
    if (!receiver || !event->spontaneous() || !(key || type == QEvent::ShortcutOverride))
        return deliver(receiver, event);

    // A key as it comes in: Qt asks its window whether the key overrides a shortcut, then
    // tries the shortcuts, then sends the key to the window, which hands it to a widget.
    if (receiver->isWindowType()) {
        if (type == QEvent::ShortcutOverride) {
            if (!m_held)
                return deliver(receiver, event);
            // Taken as a plain key for now: its shortcuts are tried when it comes back.
            m_overrideDeclined = true;
            event->accept();
            return true;
        }
        const QEvent* outer = std::exchange(m_incoming, event);
        const bool outerReached = std::exchange(m_reached, false);
        const bool result = deliver(receiver, event);
        m_held = !m_reached;
        m_incoming = outer;
        m_reached = outerReached;
        if (type == QEvent::KeyPress)
            m_overrideDeclined = false;
        return result;
    }
    if (event != m_incoming)
        return deliver(receiver, event);
    m_reached = true;
    if (type != QEvent::KeyPress || !std::exchange(m_overrideDeclined, false))
        return deliver(receiver, event);
    // Not held after all: sent as a posted key comes back, which meets the shortcuts first.
    const auto* incoming = static_cast<const QKeyEvent*>(event);
    QKeyEvent again(type, incoming->key(), incoming->modifiers(), incoming->nativeScanCode(), incoming->nativeVirtualKey(),
                    incoming->nativeModifiers(), incoming->text(), incoming->isAutoRepeat(), quint16(incoming->count()),
                    incoming->device());
    again.setTimestamp(incoming->timestamp());
    const bool result = QCoreApplication::sendEvent(receiver, &again);
    event->setAccepted(again.isAccepted());
    return result;
}
