#include "ui/InputAnswers.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QThread>
#include <QWidget>

namespace {

int loopLevel()
{
    return QThread::currentThread()->loopLevel();
}

// A menu's style that lets a disabled item be the current one, as keys move over it.
class DisabledItemsReachable final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* data) const override
    {
        return hint == SH_Menu_AllowActiveAndDisabled ? 1 : QProxyStyle::styleHint(hint, option, widget, data);
    }
};

}  // namespace

InputAnswers::Delivery::Delivery(InputAnswers* answers, const QEvent* event)
{
    if (!answers)
        return;
    Input input{loopLevel(), false};
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut: input.key = true; break;
    case QEvent::ContextMenu:
        input.key = static_cast<const QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: break;
    default: return;
    }
    answers->m_inputs.append(input);
    m_answers = answers;
}

InputAnswers::Delivery::~Delivery()
{
    if (m_answers)
        m_answers->m_inputs.removeLast();
}

const InputAnswers::Input* InputAnswers::innermost() const
{
    // An event of a loop started inside the delivery (a dialog's, a menu's) is no answer to
    // the input delivered outside it.
    if (m_inputs.isEmpty() || m_inputs.constLast().loopLevel != loopLevel())
        return nullptr;
    return &m_inputs.constLast();
}

bool InputAnswers::answering() const
{
    return innermost() != nullptr;
}

bool InputAnswers::answeringKey() const
{
    const Input* input = innermost();
    return input && input->key;
}

void InputAnswers::startOnFirstItem(QMenu* menu)
{
    if (!menu || !menu->isVisible() || menu->activeAction())
        return;
    const bool disabledToo = menu->style()->styleHint(QStyle::SH_Menu_AllowActiveAndDisabled, nullptr, menu);
    QAction* firstShown = nullptr;
    for (QAction* item : menu->actions()) {
        if (item->isSeparator() || !item->isVisible())
            continue;
        if (!firstShown)
            firstShown = item;
        if (item->isEnabled() || disabledToo) {
            menu->setActiveAction(item);
            return;
        }
    }
    if (!firstShown)
        return;
    // No item can be chosen (an empty field's menu with nothing to paste): the first is
    // current all the same, told with its state, so a reader hears the menu open and what
    // it holds. Until the menu hides, its disabled items can be current.
    const QPointer<QStyle> own = menu->testAttribute(Qt::WA_SetStyle) ? menu->style() : nullptr;
    auto* style = new DisabledItemsReachable(QStyleFactory::create(menu->style()->name()));
    style->setParent(menu);
    menu->setStyle(style);
    QObject::connect(menu, &QMenu::aboutToHide, style, [menu, style, own] {
        menu->setStyle(own);
        style->deleteLater();
    });
    menu->setActiveAction(firstShown);
}

bool InputAnswers::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Show:
        if (!event->spontaneous() && widget->isWindow()) {
            if (auto* menu = qobject_cast<QMenu*>(widget)) {
                if (answeringKey())
                    QMetaObject::invokeMethod(menu, [menu] { startOnFirstItem(menu); }, Qt::QueuedConnection);
            } else if (answering()) {
                windowShown(widget);
            }
        }
        return false;
    case QEvent::KeyPress: return contextMenuKey(widget, event);
    default: return false;
    }
}

void InputAnswers::windowShown(QWidget* window)
{
    switch (window->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool: break;
    default: return;  // pop-ups, tool tips, splash screens
    }
    if (window->testAttribute(Qt::WA_ShowWithoutActivating) || window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
        return;
    // A window that a modal one blocks cannot take the keys.
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != window && !window->isModal() && !modal->isAncestorOf(window))
        return;
    // Not mapped yet: the platform activates it once it is.
    window->raise();
    window->activateWindow();
}

bool InputAnswers::contextMenuKey(QWidget* receiver, const QEvent* event)
{
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() != Qt::Key_F10 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier)
        return false;
    // The key's first receiver only: a key its widget ignores goes on to the parents.
    QWidget* focus = QApplication::focusWidget();
    if (focus ? receiver != focus : !receiver->isWindow())
        return false;
    const QPoint at = receiver->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent request(QContextMenuEvent::Keyboard, at, receiver->mapToGlobal(at), Qt::NoModifier);
    const QPointer<QWidget> alive(receiver);
    QCoreApplication::sendEvent(receiver, &request);
    // A widget without a context menu (nor a parent with one) ignores the request: the key
    // is its own then.
    return request.isAccepted() || !alive;
}
