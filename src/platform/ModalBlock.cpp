#include "platform/ModalBlock.h"

#include <QApplication>
#include <QWidget>

namespace {

// The window a top-level window was opened over; null for one opened over none.
const QWidget* openedOver(const QWidget* window)
{
    const QWidget* parent = window->parentWidget();
    return parent ? parent->window() : nullptr;
}

bool isAbove(const QWidget* window, const QWidget* over)
{
    for (const QWidget* w = openedOver(window); w; w = openedOver(w))
        if (w == over)
            return true;
    return false;
}

}  // namespace

namespace ModalBlock {

bool blocks(const QWidget* modal, const QWidget* other)
{
    if (!modal || !other || modal == other || !modal->isVisible() || !modal->isModal() || isAbove(other, modal))
        return false;
    if (modal->windowModality() == Qt::ApplicationModal)
        return true;
    // Window-modal: `other` or a window it was opened over is one the modal window was opened over.
    for (const QWidget* o = other; o; o = openedOver(o))
        if (isAbove(modal, o))
            return true;
    return false;
}

QWidget* blocker(const QWidget* window)
{
    if (!window)
        return nullptr;
    // The newest modal window is blocked by none; of two over one window, the newer blocks
    // the older, which the toolkit does not tell: the first found stands for them.
    QWidget* newest = QApplication::activeModalWidget();
    if (blocks(newest, window))
        return newest;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (blocks(w, window))
            return w;
    return nullptr;
}

}  // namespace ModalBlock
