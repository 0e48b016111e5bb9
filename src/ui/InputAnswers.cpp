#include "ui/InputAnswers.h"

#include "platform/ModalBlock.h"
#include "platform/X11Focus.h"
#include "ui/OrdinaryWindow.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QWindow>
#include <memory>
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

// What Qt's Qt::WA_ShowWithoutActivating sets on a native window as it is made; a window
// made before its show is told here: the X11 platform then maps it without a user time.
constexpr char kShowWithoutActivating[] = "_q_showWithoutActivating";

// The accessibility bridge's object on its bus, which takes a screen reader's calls.
bool isScreenReaderCall(const QObject* receiver)
{
    return receiver && qstrcmp(receiver->metaObject()->className(), "AtSpiAdaptor") == 0;
}

}  // namespace

InputAnswers::Delivery::Delivery(InputAnswers* answers, const QObject* receiver, const QEvent* event)
{
    // Other threads deliver their events through the same notify: they are nobody's input
    // and must not touch the window thread's count.
    if (!answers || answers->thread() != QThread::currentThread())
        return;
    m_answers = answers;
    const int level = loopLevel();
    answers->m_levels.append(level);
    Input input{level, false, answers->m_levels.size() - 1};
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
    case QEvent::MetaCall:
        // A screen reader's call (an item's action pressed, a control activated) reaches the
        // accessibility bridge as a call from its bus.
        if (!isScreenReaderCall(receiver))
            return;
        break;
    default: return;
    }
    answers->m_inputs.append(input);
}

InputAnswers::Delivery::Delivery(InputAnswers* answers, UsersRequest request)
{
    if (!answers)
        return;
    m_answers = answers;
    const int level = loopLevel();
    answers->m_levels.append(level);
    answers->m_inputs.append(Input{level, false, answers->m_levels.size() - 1, request.time});
}

InputAnswers::Delivery::~Delivery()
{
    if (!m_answers)
        return;
    InputAnswers& a = *m_answers;
    const qsizetype depth = a.m_levels.size() - 1;
    const int level = a.m_levels.takeLast();
    if (a.m_resumed.depth == depth)
        a.m_resumed = {};  // the delivery that went on after the loop has ended
    if (a.m_inputs.isEmpty() || a.m_inputs.constLast().depth != depth)
        return;
    const Input input = a.m_inputs.takeLast();
    // An input that a nested loop delivered (a question's answer): the code that goes on
    // after that loop, in the delivery that started it, answers it too.
    for (qsizetype outer = depth - 1; outer >= 0; --outer) {
        if (a.m_levels.at(outer) < level) {
            a.m_resumed = Resumed{outer, Input{a.m_levels.at(outer), input.key, outer, input.time}};
            break;
        }
    }
}

const InputAnswers::Input* InputAnswers::innermost() const
{
    // An event of a loop started inside the delivery (a dialog's, a menu's) is no answer to
    // the input delivered outside it.
    const int level = loopLevel();
    if (!m_inputs.isEmpty() && m_inputs.constLast().loopLevel == level)
        return &m_inputs.constLast();
    if (m_resumed.depth >= 0 && m_resumed.input.loopLevel == level)
        return &m_resumed.input;
    return nullptr;
}

bool InputAnswers::answering() const
{
    return innermost() != nullptr;
}

quint32 InputAnswers::requestTime() const
{
    const Input* input = innermost();
    return input ? input->time : 0;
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
            } else {
                shownByOtherWork(widget);
            }
        }
        return false;
    case QEvent::KeyPress: return contextMenuKey(widget, event);
    default: return false;
    }
}

void InputAnswers::windowShown(QWidget* window)
{
    if (!isOrdinaryWindow(window))
        return;
    if (window->testAttribute(Qt::WA_ShowWithoutActivating) || window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
        return;
    // A window that a modal one blocks cannot take the keys.
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != window && !window->isModal() && !modal->isAncestorOf(window))
        return;
    QWindow* native = window->windowHandle();
    if (native)
        native->setProperty(kShowWithoutActivating, false);
    window->raise();
    // Not mapped yet: the platform activates it once it is, at the time of the last event
    // the program saw (the input's, or later); a request that came from outside (a later
    // copy) at the desktop's time of it.
    const Input* input = innermost();
    if (!input || !input->time || !X11Focus::activate(native, input->time))
        window->activateWindow();
}

void InputAnswers::shownByOtherWork(QWidget* window)
{
    if (!isOrdinaryWindow(window))
        return;
    QWindow* native = window->windowHandle();
    if (!native)
        return;
    // A modal window over the window the user is typing in takes the keyboard: that window
    // cannot take keys while it is blocked.
    QWidget* active = QApplication::activeWindow();
    if (window->isModal() && active && ModalBlock::blocks(window, active)) {
        native->setProperty(kShowWithoutActivating, false);
        return;
    }
    // Mapped with a user time of 0: the desktop's sign of a window that must not take the
    // keyboard. The X11 platform would still activate a modal window at its map.
    native->setProperty(kShowWithoutActivating, true);
    X11Focus::mapWithoutActivation(window);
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
