#include "platform/ModalFocusReturn.h"

#include <QApplication>
#include <QEvent>

bool ModalFocusReturn::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // A window asked to close that has the keyboard: the toolkit may take the keyboard from it
    // before it is hidden.
    if (type == QEvent::Close) {
        if (watched->isWidgetType() && QApplication::activeWindow() == watched)
            m_closingActive = watched;
        return false;
    }
    // Only the program's own showing and hiding: a window the window manager maps or unmaps
    // keeps its place.
    if ((type != QEvent::Show && type != QEvent::Hide) || event->spontaneous() || !watched->isWidgetType())
        return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow())
        return false;
    const Qt::WindowType kind = window->windowType();
    if (kind != Qt::Window && kind != Qt::Dialog && kind != Qt::Sheet && kind != Qt::Tool)
        return false;
    if (type == QEvent::Show) {
        // A modal window is about the window it was opened over, however the user came to it
        // (other work may show it while the user types elsewhere).
        QWidget* over = window->parentWidget() ? window->parentWidget()->window() : nullptr;
        QWidget* opener = window->isModal() && over ? over : QApplication::activeWindow();
        if ((!opener || opener == window) && over)
            opener = over;
        if (opener && opener != window) {
            m_openers.insert(window, opener);
            connect(window, &QObject::destroyed, this, &ModalFocusReturn::forget, Qt::UniqueConnection);
        }
        return false;
    }
    // A window gives the keyboard back only if it had it: one hidden while another window or
    // program has the keyboard (a modal window other work showed that the user never came
    // to) leaves it there.
    QWidget* active = QApplication::activeWindow();
    const bool hadKeyboard = active == window || (!active && m_closingActive == window);
    m_closingActive = nullptr;
    const QPointer<QWidget> opener = m_openers.take(window);
    if (hadKeyboard && opener && opener->isVisible() && QApplication::activeWindow() != opener)
        opener->activateWindow();
    return false;
}

void ModalFocusReturn::forget(QObject* window)
{
    m_openers.remove(window);
    if (m_closingActive == window)
        m_closingActive = nullptr;
}
