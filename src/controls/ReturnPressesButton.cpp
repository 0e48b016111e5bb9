/*
 * A filter object owned by the button turns an unmodified Return or Enter key press into a click.
 */
#include "controls/ReturnPressesButton.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace {

class ReturnPressFilter final : public QObject {
public:
    explicit ReturnPressFilter(QPushButton* button) : QObject(button), m_button(button)
    {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // The Enter key of the keypad carries KeypadModifier, so that one is masked out before the
        // test.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // Repeats and presses on a disabled button are swallowed too, so they never reach the
        // dialog's default button.
        if (!key->isAutoRepeat() && m_button->isEnabled())
            m_button->click();
        return true;
    }

private:
    QPushButton* m_button;  // the parent
};

}  // namespace

void ReturnPressesButton::install(QPushButton* button)
{
    new ReturnPressFilter(button);
}
