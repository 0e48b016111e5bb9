#include "controls/ActionRows.h"

#include "platform/AnswerLater.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>

namespace {

// The keys that open the closed list rather than move its selection.
bool opensList(const QKeyEvent& key, bool editable)
{
    const int code = key.key();
    if (code == Qt::Key_F4)
        return key.modifiers() == Qt::NoModifier;
    if (code == Qt::Key_Up || code == Qt::Key_Down)
        return key.modifiers().testFlag(Qt::AltModifier);
    return code == Qt::Key_Space && !editable;
}

// The closed list raises the same activation for a row chosen as for a selection the arrow
// keys, a letter or the wheel only moved; the filter marks the latter until their event has
// been handled. Whatever opens the list ends the mark first: a row picked in it, even in the
// same pass of the event loop, is a choice.
class ActionRowFilter final : public QObject {
public:
    ActionRowFilter(QComboBox* list, std::function<bool(int)> isAction, std::function<void(int)> act)
        : QObject(list), m_list(list), m_isAction(std::move(isAction)), m_act(std::move(act))
    {
        list->installEventFilter(this);
        connect(list, &QComboBox::activated, this, [this](int row) {
            if (!m_moving)
                choose(row);
        });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                return choose(m_list->currentIndex());
            if (opensList(*key, m_list->isEditable())) {
                m_moving = false;
                return false;
            }
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_moving = false;
            return false;
        case QEvent::Wheel: break;
        default: return false;
        }
        m_moving = true;
        QMetaObject::invokeMethod(this, [this] { m_moving = false; }, Qt::QueuedConnection);
        return false;
    }

private:
    bool choose(int row)
    {
        if (row < 0 || !m_list->isEnabled() || !m_isAction(row))
            return false;
        // As the answer to the key or click that chose it.
        AnswerLater::post(this, [this, row] {
            if (m_list->currentIndex() == row && m_isAction(row))
                m_act(row);
        });
        return true;
    }

    QComboBox* m_list;  // the parent
    std::function<bool(int)> m_isAction;
    std::function<void(int)> m_act;
    bool m_moving = false;
};

}  // namespace

void ActionRows::bind(QComboBox* list, std::function<bool(int row)> isAction, std::function<void(int row)> act)
{
    new ActionRowFilter(list, std::move(isAction), std::move(act));
}
